#pragma once

#include "engine/blocks/LaneMath.h"
#include "engine/blocks/Svf.h"

namespace morvane::lanes
{
// The air: a noise per side through a band that the air walks move, for the voices of a group.
struct AirLanes
{
    SvfQuad bandA, bandB;
};

// The segment's start value, not its glide, so the band moves in steps per segment.
inline void tuneAirBand (Svf& band, float walkStart, float keyAir, float sampleRate) noexcept
{
    const float m = 0.5f * walkStart + 0.5f;
    SvfCoefficients (band, (1300.0f * m * m + 200.0f) * keyAir, 1.4f * m + 1.6f, sampleRate);
}

// One sample of both sides from their noise draws and their walks' values.
inline void renderAir (AirLanes& a,
                       FloatQuad noiseA,
                       FloatQuad noiseB,
                       FloatQuad walkA,
                       FloatQuad walkB,
                       FloatQuad& left,
                       FloatQuad& right) noexcept
{
    const FloatQuad hA = 0.5f * walkA + 0.5f;
    const FloatQuad hB = 0.5f * walkB + 0.5f;
    left = (0.85f * hA * hA + 0.15f) * a.bandA.tick (noiseA).band * 3.6f;
    right = (0.85f * hB * hB + 0.15f) * a.bandB.tick (noiseB).band * 3.6f;
}
} // namespace morvane::lanes
