#pragma once

#include "engine/ParameterSnapshot.h"
#include "engine/voice/Voice.h"
#include "engine/voice/lanes/BlockOutput.h"

namespace morvane::lanes
{
// The heartbeats of a group's voices, a voice a lane. The beat reads only "heartRate" and
// "heartPanic", which hold for a render call, so each block update runs every voice's beat over
// the block ahead; the saturation then takes the four voices of each sample at once.
struct HeartLanes
{
    Heartbeat* hearts[numLanes] = {};
    int numVoices = 0;
    FloatQuad velocityGain; // 0.5 velocity + 0.5 of each voice
    BlockOutput output;

    void load (Voice* const* voices, int count) noexcept;
    void updateBlock (const ParameterSnapshot& p, int blockLength) noexcept;
    void render (const ParameterSnapshot& p, Xorshift32* voiceRng, FloatQuad& left, FloatQuad& right) noexcept;
    void store() noexcept {} // the beats run in their voices' own state
};
} // namespace morvane::lanes
