/*
 * Implements the seeded noise and the rust colouring on top of the shared lattice arithmetic.
 * Every function funnels into smoothLattice, the one cell interpolation. fractalNoise sums its
 * octaves, rustNoise samples the four rust layers, and rustFrom turns those samples into a colour
 * between dark iron and rust tones. No state is kept between calls.
 */
#include "editor/art/ArtNoise.h"

#include "editor/Palette.h"
#include "editor/art/ArtLattice.h"

#include <algorithm>

namespace morvane
{
namespace
{
    constexpr ArtRgb rgbOf (std::uint32_t argbWord) noexcept
    {
        // Drops the alpha byte and scales each 8-bit channel to [0, 1].
        return {static_cast<float> ((argbWord >> 16) & 0xffu) / 255.0f,
                static_cast<float> ((argbWord >> 8) & 0xffu) / 255.0f, static_cast<float> (argbWord & 0xffu) / 255.0f};
    }

    constexpr ArtRgb lerp (ArtRgb a, ArtRgb b, float t) noexcept
    {
        return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t};
    }

    constexpr ArtRgb ironDark = rgbOf (palette::argb::fallbackFill);
    constexpr ArtRgb ironLight = rgbOf (0xff3a322cu);
    constexpr ArtRgb bloodRgb = rgbOf (palette::argb::blood);
    constexpr ArtRgb rustRgb = rgbOf (palette::argb::rust);
    constexpr ArtRgb amberRgb = rgbOf (palette::argb::amber);

    // The noise is evaluated millions of times per background: keep the hot path inlined.
    inline float smoothLattice (float x, float y, int seed) noexcept
    {
        const int x0 = lattice::floorToInt (x);
        const int y0 = lattice::floorToInt (y);
        const float fx = x - static_cast<float> (x0);
        const float fy = y - static_cast<float> (y0);

        // The other three corners come from adding the primes to this key. Under wrapping
        // arithmetic this equals lattice::key at (x0 + 1, y0), (x0, y0 + 1) and (x0 + 1, y0 + 1),
        // without hashing the coordinates again.
        const std::uint32_t key = lattice::key (x0, y0, seed);
        return lattice::blend (lattice::unit (key), lattice::unit (key + lattice::xPrime),
                               lattice::unit (key + lattice::yPrime),
                               lattice::unit (key + (lattice::xPrime + lattice::yPrime)), lattice::smoothWeight (fx),
                               lattice::smoothWeight (fy));
    }
} // namespace

float hashUnit (std::uint32_t h) noexcept { return lattice::unit (h); }

float latticeValue (int xi, int yi, int seed) noexcept { return lattice::unit (lattice::key (xi, yi, seed)); }

float valueNoise (float x, float y, int seed) noexcept { return smoothLattice (x, y, seed); }

float fractalNoise (float x, float y, int seed, int octaves) noexcept
{
    float amplitude = lattice::firstAmplitude;
    float frequency = 1.0f;
    float sum = 0.0f;
    float weight = 0.0f;

    for (int i = 0; i < octaves; ++i)
    {
        // Octave i reads seed + 31 * i, so each octave samples a different lattice.
        sum += amplitude *
               smoothLattice (frequency * x, frequency * y, lattice::offsetSeed (seed, lattice::octaveSeedStep * i));
        weight += amplitude;
        amplitude *= lattice::amplitudeFactor;
        frequency *= lattice::frequencyFactor;
    }

    // Dividing by the summed gains brings the result back to [0, 1]; with 3 octaves the weight is
    // 0.5 + 0.25 + 0.125 = 0.875.
    return sum / weight;
}

ArtRgb rustColour (float x, float y, float amount, int seed) noexcept
{
    return rustFrom (rustNoise (x, y, seed), amount);
}

RustNoise rustNoise (float x, float y, int seed) noexcept
{
    const auto layer = [x, y, seed] (const RustLayer& l)
    { return fractalNoise (x / l.divisor, y / l.divisor, lattice::offsetSeed (seed, l.seedOffset), l.octaves); };
    // The grain is a single octave, so it calls smoothLattice directly instead of going through
    // fractalNoise.
    const float grain =
        smoothLattice (x / rustGrain.divisor, y / rustGrain.divisor, lattice::offsetSeed (seed, rustGrain.seedOffset));
    return {layer (rustMottle), grain, layer (rustPatches), layer (rustMix)};
}

ArtRgb rustFrom (const RustNoise& noise, float amount) noexcept
{
    // Coverage ramps from 0 to 1 as patches plus amount, shifted by up to 0.175 either way by
    // mottle, passes from 0.45 to 0.62. For example, patches 0.5, mottle 0.5 and amount 0 give t
    // of about 0.29 and a coverage of about 0.21.
    const float coverage = smoothstep (0.45f, 0.62f, noise.patches + (noise.mottle - 0.5f) * 0.35f + amount);

    const ArtRgb base = lerp (ironDark, ironLight, noise.mottle);
    ArtRgb tone = lerp (bloodRgb, rustRgb, noise.mix);

    // Bright grain picks out amber flecks, never more than 70 % of the way.
    if (noise.grain > 0.72f)
        tone = lerp (tone, amberRgb, (noise.grain - 0.72f) * 2.5f);

    // Mottle alone shades the bare iron, and coverage decides how much of the rust tone replaces
    // it.
    return lerp (base, tone, coverage);
}
} // namespace morvane
