#pragma once

#include "engine/ParameterSnapshot.h"
#include "engine/blocks/LaneTypes.h"
#include "engine/blocks/Xorshift32.h"
#include "engine/voice/Voice.h"
#include "engine/voice/lanes/LaneCount.h"

namespace morvane::lanes
{
// The ghost pianos of a group's voices, one voice a lane. Each voice's bank runs a block ahead on
// its own (the voices' blocks start at different samples); the grit and the output step in
// lanes, and the thump, which sounds only at a note's start, stays per voice.
struct GhostLanes
{
    GhostPiano* ghosts[numLanes] = {};
    int numVoices = 0;
    FloatQuad noiseDepth;

    void load (Voice* const* voices, int count) noexcept;
    void updateBlock (const ParameterSnapshot&, int) noexcept {}
    void render (const ParameterSnapshot& p, Xorshift32* voiceRng, FloatQuad& left, FloatQuad& right) noexcept;
    void store() noexcept {} // every state stays in its voice
};
} // namespace morvane::lanes
