#pragma once

#include "engine/ParameterSnapshot.h"
#include "engine/blocks/FloatQuad.h"
#include "engine/voice/Voice.h"
#include "engine/voice/lanes/LaneCount.h"
#include "engine/voice/lanes/RandomLanes.h"

namespace morvane::lanes
{
// The demon whispers of a group's voices, one voice a lane: the growl, both mouths' envelopes,
// formants and hiss side by side. A syllable's end is the one event: in a sample where some lane
// meets one, every voice makes its draws on its own, the syllable through DemonWhisper's own
// nextSyllable; the control-rate update is each voice's own updateBlock, whose coefficients the
// lanes then take.
struct WhisperLanes
{
    struct MouthLanes
    {
        FloatQuad time{}, length{}, amp{}, pan{}, rasp{};
        SvfQuad formant[3]; // formant i of every voice's mouth
    };

    DemonWhisper* sources[numLanes] = {};
    int numVoices = 0;
    float sampleRate = 48000.0f;
    FloatQuad pitch{}, jitter{}, sawPhase{};
    FloatQuad wobble{}, wobbleCoefficient{};
    MaskQuad fry{};
    SvfQuad hiss;
    MouthLanes mouths[2];
    RandomLanes random{};

    void load (Voice* const* voices, int count) noexcept;
    void updateBlock (const ParameterSnapshot& p, int blockLength) noexcept;
    void render (const ParameterSnapshot& p, Xorshift32* voiceRng, FloatQuad& left, FloatQuad& right) noexcept;
    void store() noexcept;

private:
    void loadLane (int l, const DemonWhisper& w) noexcept;
    void takeCoefficients (int l, const DemonWhisper& w) noexcept;
    void storeMouth (int l, int b, WhisperBank& bank) const noexcept;
    void drawOneByOne (int syllableEnds, float airMotion, FloatQuad* draws) noexcept;
};
} // namespace morvane::lanes
