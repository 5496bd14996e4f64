#include "engine/voice/lanes/HeartLanes.h"

#include "engine/blocks/LaneMath.h"

namespace morvane::lanes
{
void HeartLanes::load (Voice* const* voices, int count) noexcept
{
    numVoices = count;
    alignas (16) float gain[numLanes] = {};
    for (int l = 0; l < count; ++l)
    {
        hearts[l] = &voices[l]->heart;
        gain[l] = 0.5f * hearts[l]->velocity + 0.5f;
    }
    velocityGain = loadQuad (gain);
    output.clearLanesFrom (count);
}

void HeartLanes::updateBlock (const ParameterSnapshot& p, int blockLength) noexcept
{
    float (&drives)[core::controlBlock][numLanes] = output.left;
    for (int l = 0; l < numVoices; ++l)
        hearts[l]->renderDrives (p.heartRate, p.heartPanic, blockLength, &drives[0][l], numLanes);

    using namespace fastmath;
    for (int i = 0; i < blockLength; ++i)
    {
        const FloatQuad x = loadQuad (drives[i]);
        // Heartbeat::saturated on every lane: tanh keeps 0 as it is, so a sample whose voices
        // are all between thumps skips it, and the lanes without a voice stay 0.
        FloatQuad y = x;
        if (laneBits (x != splatQuad (0.0f)) != 0)
            y = joinLanes (tanhOfPair (lowLanes (x)), tanhOfPair (highLanes (x)));
        y = y * velocityGain * 0.9f;
        storeQuad (output.left[i], y);
        storeQuad (output.right[i], y);
    }
    output.next = 0;
}

void HeartLanes::render (const ParameterSnapshot&, Xorshift32*, FloatQuad& left, FloatQuad& right) noexcept
{
    output.read (left, right);
}
} // namespace morvane::lanes
