#pragma once

#include "engine/ParameterSnapshot.h"
#include "engine/blocks/FloatQuad.h"
#include "engine/blocks/Svf.h"
#include "engine/voice/Voice.h"
#include "engine/voice/lanes/LaneCount.h"
#include "engine/voice/lanes/RandomLanes.h"

namespace morvane::lanes
{
// The strings of a group's voices, one voice a lane: each player, each filter of the tone, the
// body and the edge a quad of its own. The control-rate update stays each voice's own (it draws
// its drift from the strings' generator); the samples run side by side, each lane in the order of
// TwistedStrings::render. The two spare players, silent for good, are left out: their share of the
// sum is a zero.
struct StringsLanes
{
    static constexpr int numPlayers = TwistedStrings::numPlayers;
    static constexpr int numResonances = 5;

    Voice* const* voices = nullptr;
    int numVoices = 0;

    FloatQuad phase[numPlayers];
    FloatQuad increment[numPlayers];
    FloatQuad gainLeft[numPlayers];
    FloatQuad gainRight[numPlayers];
    FloatQuad bowGain[numPlayers];
    RandomLanes rng;
    SvfQuad bowFilter;
    SvfQuad toneLeft, toneRight;
    SvfQuad bodyLeft[numResonances], bodyRight[numResonances];
    SvfQuad edgeLeft, edgeRight;
    FloatQuad tremolo, screech, bowNoise;

    void load (Voice* const* groupVoices, int count) noexcept;
    void updateBlock (const ParameterSnapshot& p, int blockLength) noexcept;
    void render (const ParameterSnapshot& p, Xorshift32* voiceRng, FloatQuad& left, FloatQuad& right) noexcept;
    void store() noexcept;

private:
    // The values each voice's update sets, from lane l's voice.
    void loadBlockLane (int l, const TwistedStrings& s) noexcept;
};
} // namespace morvane::lanes
