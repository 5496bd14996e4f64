#pragma once

#include "engine/blocks/LaneTypes.h"
#include "engine/voice/CoreSettings.h"
#include "engine/voice/lanes/LaneCount.h"

namespace morvane::lanes
{
// A control block of a layered source's output, every lane's samples side by side, for the
// sources that read nothing per sample and draw only from their own generators: their block
// update renders the whole block ahead, lane by lane, where each voice's state stays in
// registers, and each sample's render reads one row. Lanes without a voice stay 0.
struct BlockOutput
{
    alignas (16) float left[core::controlBlock][numLanes] = {};
    alignas (16) float right[core::controlBlock][numLanes] = {};
    int next = 0;

    // The lanes from the group's count on, which a larger group filled before.
    void clearLanesFrom (int numVoices) noexcept
    {
        for (int i = 0; i < core::controlBlock; ++i)
            for (int l = numVoices; l < numLanes; ++l)
                left[i][l] = right[i][l] = 0.0f;
    }

    void read (FloatQuad& l, FloatQuad& r) noexcept
    {
        l = loadQuad (left[next]);
        r = loadQuad (right[next]);
        ++next;
    }
};
} // namespace morvane::lanes
