#pragma once

#include <cstdint>

// Seeded, stateless noise for the generated art. Every function is pure: the
// same arguments give the same value on every run and every machine, which is
// what keeps the editor's art identical each time it opens. The arithmetic is
// single precision in a fixed order; do not reorder it.
namespace morvane
{
struct ArtRgb
{
    float red;
    float green;
    float blue;
};

// Integer hash to [0, 1]; 1 is reachable.
float hashUnit (std::uint32_t h) noexcept;

// Hash of one lattice point; the seed enters by its two's-complement bits.
float latticeValue (int xi, int yi, int seed) noexcept;

// Smoothly interpolated lattice values; equals latticeValue at integer points.
float valueNoise (float x, float y, int seed) noexcept;

// Octaves of valueNoise with gain 0.5 and frequency factor 2.03, normalised to
// [0, 1]. octaves must be at least 1.
float fractalNoise (float x, float y, int seed, int octaves) noexcept;

float smoothstep (float edge0, float edge1, float v) noexcept;

// Mottled rust over dark iron; amount raises how much of the surface rusts.
ArtRgb rustColour (float x, float y, float amount, int seed) noexcept;
} // namespace morvane
