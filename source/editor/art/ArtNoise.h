#pragma once

#include <algorithm>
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

// Inline: the texture calls it several times for every pixel.
inline float smoothstep (float edge0, float edge1, float v) noexcept
{
    const float span = edge1 - edge0;
    const float t = std::clamp ((v - edge0) / span, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Mottled rust over dark iron; amount raises how much of the surface rusts.
ArtRgb rustColour (float x, float y, float amount, int seed) noexcept;

// The noise layers rustColour reads at (x, y) for a seed: fractalNoise (x / divisor, y / divisor,
// seed + seedOffset, octaves), the grain plain valueNoise.
struct RustLayer
{
    float divisor;
    int seedOffset;
    int octaves;
};
inline constexpr RustLayer rustMottle{36.0f, 7, 3};
inline constexpr RustLayer rustGrain{7.0f, 13, 1};
inline constexpr RustLayer rustPatches{170.0f, 0, 4};
inline constexpr RustLayer rustMix{20.0f, 3, 2};

struct RustNoise
{
    float mottle, grain, patches, mix;
};

// The layers' values at (x, y); rustColour is rustFrom (rustNoise (x, y, seed), amount).
RustNoise rustNoise (float x, float y, int seed) noexcept;
ArtRgb rustFrom (const RustNoise& noise, float amount) noexcept;
} // namespace morvane
