#pragma once

#include <cstdint>

// The lattice arithmetic under the art's noise, shared by the point functions (ArtNoise) and the
// row-at-a-time ones (GridNoise) so that both give the same values bit for bit. Single precision in
// a fixed order: do not reorder it.
namespace morvane::lattice
{
constexpr std::uint32_t xPrime = 374761393u;
constexpr std::uint32_t yPrime = 668265263u;
constexpr std::uint32_t seedPrime = 2048144777u;

// Neighbouring points differ by a prime in their key: key (x + 1, y) = key (x, y) + xPrime, wrapping.
inline std::uint32_t key (int xi, int yi, int seed) noexcept
{
    return static_cast<std::uint32_t> (xi) * xPrime + static_cast<std::uint32_t> (yi) * yPrime -
           static_cast<std::uint32_t> (seed) * seedPrime;
}

// Seeds offset per octave or per layer wrap like the hash does, never overflow as ints.
inline int offsetSeed (int seed, int offset) noexcept
{
    return static_cast<int> (static_cast<std::uint32_t> (seed) + static_cast<std::uint32_t> (offset));
}

// floor for the coordinates the art uses, without a library call per noise evaluation.
inline int floorToInt (float v) noexcept
{
    const auto truncated = static_cast<int> (v);
    return v < static_cast<float> (truncated) ? truncated - 1 : truncated;
}

// Integer hash to [0, 1]; 1 is reachable.
inline float unit (std::uint32_t h) noexcept
{
    h ^= h >> 13;
    h *= 1274126177u;
    h ^= h >> 16;
    return static_cast<float> (h & 0xffffffu) / 16777215.0f;
}

// The smoothed weight of a coordinate's fraction within its cell.
inline float smoothWeight (float fraction) noexcept { return fraction * fraction * (3.0f - 2.0f * fraction); }

// The four corner values of a cell blended with the smoothed weights.
inline float blend (float c00, float c10, float c01, float c11, float sx, float sy) noexcept
{
    return (c11 + (c00 - c10 - c01)) * sx * sy + (c00 + (c10 - c00) * sx + (c01 - c00) * sy);
}

// Octave i of fractal noise has gain 0.5^(i + 1) and frequency 2.03^i, each reached by repeated
// multiplication as the noise itself does.
constexpr float firstAmplitude = 0.5f;
constexpr float amplitudeFactor = 0.5f;
constexpr float frequencyFactor = 2.03f;
constexpr int octaveSeedStep = 31;
} // namespace morvane::lattice
