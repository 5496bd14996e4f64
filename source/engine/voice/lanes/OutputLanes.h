#pragma once

#include "engine/blocks/LaneMath.h"
#include "engine/voice/lanes/LaneCount.h"

namespace morvane::lanes
{
// The voices' stereo lowpass and amplitude, summed into the output in voice order.
struct OutputLanes
{
    SvfQuad filterL, filterR;
};

// One sample: each voice's mix through its filter, times its gain, added in turn.
inline void filterAndAmplify (
    OutputLanes& o, FloatQuad mixL, FloatQuad mixR, FloatQuad gain, int numVoices, float& left, float& right) noexcept
{
    alignas (16) float outL[numLanes];
    alignas (16) float outR[numLanes];
    storeQuad (outL, gain * o.filterL.tick (mixL).low);
    storeQuad (outR, gain * o.filterR.tick (mixR).low);
    float l = left;
    float r = right;
    for (int v = 0; v < numVoices; ++v)
    {
        l += outL[v];
        r += outR[v];
    }
    left = l;
    right = r;
}
} // namespace morvane::lanes
