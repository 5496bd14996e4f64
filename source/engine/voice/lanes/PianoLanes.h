#pragma once

#include "engine/ParameterSnapshot.h"
#include "engine/blocks/FloatQuad.h"
#include "engine/blocks/Xorshift32.h"
#include "engine/voice/Voice.h"
#include "engine/voice/lanes/LaneCount.h"

#include <cstdint>

namespace morvane::lanes
{
// The broken pianos of a group's voices, one voice a lane: string i of every voice in the quads
// of row i, the three body resonances likewise, the loops' read positions worked out four at a
// time. The hammer and the clunk, which sound only at a note's start, stay per voice.
struct PianoLanes
{
    static constexpr int strings = 3;

    BrokenPiano* pianos[numLanes] = {};
    int numVoices = 0;

    FloatQuad readDelay[strings], gain[strings], damping[strings], undamped[strings], allpass[strings];
    FloatQuad heard[strings], leftShare[strings], rightShare[strings];
    FloatQuad lowpassState[strings], allpassIn[strings], allpassOut[strings];
    MaskQuad writeIndex[strings], writes[strings]; // writes: 1 where the string is written, else 0
    MaskQuad mask;
    FloatQuad lineLength; // mask + 1
    FloatQuad stringCount, pan, grit;
    SvfQuad body[strings]; // resonance r of every voice in row r

    void load (Voice* const* voices, int count) noexcept;
    void updateBlock (const ParameterSnapshot&, int) noexcept {}
    void render (const ParameterSnapshot& p, Xorshift32* voiceRng, FloatQuad& left, FloatQuad& right) noexcept;
    void store() noexcept;
};
} // namespace morvane::lanes
