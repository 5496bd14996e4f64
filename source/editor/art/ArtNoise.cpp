#include "editor/art/ArtNoise.h"

#include "editor/Palette.h"

#include <algorithm>

namespace morvane
{
namespace
{
    constexpr std::uint32_t xPrime = 374761393u;
    constexpr std::uint32_t yPrime = 668265263u;
    constexpr std::uint32_t seedPrime = 2048144777u;

    std::uint32_t latticeKey (int xi, int yi, int seed) noexcept
    {
        return static_cast<std::uint32_t> (xi) * xPrime + static_cast<std::uint32_t> (yi) * yPrime -
               static_cast<std::uint32_t> (seed) * seedPrime;
    }

    // Seeds offset per octave or per layer wrap like the hash does, never overflow as ints.
    int offsetSeed (int seed, int offset) noexcept
    {
        return static_cast<int> (static_cast<std::uint32_t> (seed) + static_cast<std::uint32_t> (offset));
    }

    // floor for the coordinates the art uses, without a library call per noise evaluation.
    int floorToInt (float v) noexcept
    {
        const auto truncated = static_cast<int> (v);
        return v < static_cast<float> (truncated) ? truncated - 1 : truncated;
    }

    constexpr ArtRgb rgbOf (std::uint32_t argbWord) noexcept
    {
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

    // The noise is evaluated tens of millions of times per background: keep the hot path inlined.
    inline float hashToUnit (std::uint32_t h) noexcept
    {
        h ^= h >> 13;
        h *= 1274126177u;
        h ^= h >> 16;
        return static_cast<float> (h & 0xffffffu) / 16777215.0f;
    }

    inline float smoothLattice (float x, float y, int seed) noexcept
    {
        const int x0 = floorToInt (x);
        const int y0 = floorToInt (y);
        const float fx = x - static_cast<float> (x0);
        const float fy = y - static_cast<float> (y0);

        const std::uint32_t key = latticeKey (x0, y0, seed);
        const float c00 = hashToUnit (key);
        const float c10 = hashToUnit (key + xPrime);
        const float c01 = hashToUnit (key + yPrime);
        const float c11 = hashToUnit (key + (xPrime + yPrime));

        const float sx = fx * fx * (3.0f - 2.0f * fx);
        const float sy = fy * fy * (3.0f - 2.0f * fy);
        return (c11 + (c00 - c10 - c01)) * sx * sy + (c00 + (c10 - c00) * sx + (c01 - c00) * sy);
    }
} // namespace

float hashUnit (std::uint32_t h) noexcept { return hashToUnit (h); }

float latticeValue (int xi, int yi, int seed) noexcept { return hashToUnit (latticeKey (xi, yi, seed)); }

float valueNoise (float x, float y, int seed) noexcept { return smoothLattice (x, y, seed); }

float fractalNoise (float x, float y, int seed, int octaves) noexcept
{
    float amplitude = 0.5f;
    float frequency = 1.0f;
    float sum = 0.0f;
    float weight = 0.0f;

    for (int i = 0; i < octaves; ++i)
    {
        sum += amplitude * smoothLattice (frequency * x, frequency * y, offsetSeed (seed, 31 * i));
        weight += amplitude;
        amplitude *= 0.5f;
        frequency *= 2.03f;
    }

    return sum / weight;
}

float smoothstep (float edge0, float edge1, float v) noexcept
{
    const float span = edge1 - edge0;
    const float t = std::clamp ((v - edge0) / span, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

ArtRgb rustColour (float x, float y, float amount, int seed) noexcept
{
    const float mottle = fractalNoise (x / 36.0f, y / 36.0f, offsetSeed (seed, 7), 3);
    const float grain = smoothLattice (x / 7.0f, y / 7.0f, offsetSeed (seed, 13));
    const float patches = fractalNoise (x / 170.0f, y / 170.0f, seed, 4);
    const float coverage = smoothstep (0.45f, 0.62f, patches + (mottle - 0.5f) * 0.35f + amount);

    const ArtRgb base = lerp (ironDark, ironLight, mottle);
    const float mix = fractalNoise (x / 20.0f, y / 20.0f, offsetSeed (seed, 3), 2);
    ArtRgb tone = lerp (bloodRgb, rustRgb, mix);

    // Bright grain picks out amber flecks, never more than 70 % of the way.
    if (grain > 0.72f)
        tone = lerp (tone, amberRgb, (grain - 0.72f) * 2.5f);

    return lerp (base, tone, coverage);
}
} // namespace morvane
