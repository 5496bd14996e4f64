#pragma once

#include "engine/ParameterSnapshot.h"
#include "engine/blocks/FloatQuad.h"
#include "engine/blocks/Svf.h"
#include "engine/voice/Voice.h"
#include "engine/voice/lanes/LaneCount.h"
#include "engine/voice/lanes/RandomLanes.h"

namespace morvane::lanes
{
// The organs of a group's voices, one voice a lane: each sine pipe, each reed and the wind a quad
// of its own. The control-rate update stays each voice's own (its wander draws from the organ's
// generator), and so does the chiff of a note's first 80 ms, which only some voices sound; the
// pipes and the wind run side by side, each lane in the order of PipeOrgan::render.
struct OrganLanes
{
    static constexpr int numPipes = morvane::OrganLanes::size; // the sine pipes, the dissonant one last
    static constexpr int numReeds = 2;

    Voice* const* voices = nullptr;
    int numVoices = 0;
    int chiffing = 0; // a bit for each voice whose chiff sounds at the block start

    FloatQuad phase[numPipes];
    FloatQuad increment[numPipes];
    FloatQuad second[numPipes];
    FloatQuad third[numPipes];
    FloatQuad gainLeft[numPipes];
    FloatQuad gainRight[numPipes];
    FloatQuad reedSawPhase[numReeds];
    FloatQuad reedPhase[numReeds];
    FloatQuad reedIncrement[numReeds];
    FloatQuad reedLeft[numReeds];
    FloatQuad reedRight[numReeds];
    MaskQuad reedSounding[numReeds];
    FloatQuad tremolo;
    RandomLanes rng;
    SvfQuad windFilter;

    void load (Voice* const* groupVoices, int count) noexcept;
    void updateBlock (const ParameterSnapshot& p, int blockLength) noexcept;
    void render (const ParameterSnapshot& p, Xorshift32* voiceRng, FloatQuad& left, FloatQuad& right) noexcept;
    void store() noexcept;

private:
    // The values each voice's update sets, from lane l's voice.
    void loadBlockLane (int l, const PipeOrgan& organ) noexcept;
    // The wind's draws, with the chiff's before them where it sounds.
    FloatQuad drawWithChiff (FloatQuad& chiff) noexcept;
};
} // namespace morvane::lanes
