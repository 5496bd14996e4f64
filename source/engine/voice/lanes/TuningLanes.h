#pragma once

#include "engine/blocks/LaneMath.h"
#include "engine/voice/lanes/WalkLanes.h"

#include <algorithm>

namespace morvane::lanes
{
constexpr int numSaws = 5;

// What the drone's tuning takes from the walks, for the voices of a group.
struct TuningLanes
{
    FloatQuad frequency;    // each voice's note
    FloatQuad subFrequency; // half of it
    float depthCents;
    float detuneCents[numSaws];
    float sampleRate;
};

// The phase increments of the five saws (0-4) and the sub (5) from the walks' values, and the
// common ratio, the pitch walk's, that also tunes the metal.
inline void
tuneOscillators (const TuningLanes& t, const FloatQuad* walk, FloatQuad* increment, FloatQuad& ratioG) noexcept
{
    const FloatQuad dG = walk[pitchWalk] * t.depthCents * 0.5f;
    for (int j = 0; j < numSaws; ++j)
    {
        const FloatQuad cents = walk[j] * t.depthCents + t.detuneCents[j] + dG;
        increment[j] = exp2FloatQuad (cents / 1200.0f) * t.frequency / t.sampleRate;
    }
    ratioG = exp2FloatQuad (dG / 1200.0f);
    increment[numSaws] = ratioG * t.subFrequency / t.sampleRate;
}
} // namespace morvane::lanes
