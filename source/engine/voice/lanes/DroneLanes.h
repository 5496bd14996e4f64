#pragma once

#include "engine/blocks/EngineMath.h"
#include "engine/blocks/LaneMath.h"
#include "engine/voice/lanes/TuningLanes.h"

namespace morvane::lanes
{
// The five folded saws and the sine sub of the voices of a group.
struct DroneLanes
{
    FloatQuad sawPhase[numSaws];
    FloatQuad subPhase;
};

struct DroneShape
{
    float foldGain;
    float panLeft[numSaws];
    float panRight[numSaws];
    float subLevel;
};

// Unheard, the oscillators only move on, exactly as they would sounding.
inline void moveDrone (DroneLanes& d, const FloatQuad* increment) noexcept
{
    for (int j = 0; j < numSaws; ++j)
        d.sawPhase[j] = wrappedQuad (d.sawPhase[j] + increment[j]);
    d.subPhase = wrappedQuad (d.subPhase + increment[numSaws]);
}

// One sample of the drone: each saw through the sine wavefolder and panned, summed over the
// saws in order, plus the sub, which reads its phase after the step (the saws theirs before).
inline void
renderDrone (DroneLanes& d, const FloatQuad* increment, const DroneShape& s, FloatQuad& left, FloatQuad& right) noexcept
{
    FloatQuad sumLeft = {};
    FloatQuad sumRight = {};
    for (int j = 0; j < numSaws; ++j)
    {
        const FloatQuad y = sinFloatQuad (s.foldGain * polyBlepSawExactQuad (d.sawPhase[j], increment[j]));
        sumLeft += s.panLeft[j] * y;
        sumRight += s.panRight[j] * y;
    }
    d.subPhase = wrappedQuad (d.subPhase + increment[numSaws]);
    const FloatQuad sub = sinFloatQuad (twoPi * d.subPhase) * s.subLevel;
    left = 0.3f * sumLeft + sub;
    right = 0.3f * sumRight + sub;
}
} // namespace morvane::lanes
