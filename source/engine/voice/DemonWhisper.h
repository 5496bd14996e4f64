#pragma once

#include "engine/blocks/FloatQuad.h"
#include "engine/blocks/OnePole.h"
#include "engine/blocks/Svf.h"
#include "engine/blocks/Xorshift32.h"

namespace morvane
{
// One whispering mouth: three formants gliding from vowel to vowel, one syllable at a time (its
// formant filters are DemonWhisper's formants).
struct WhisperBank
{
    float current[3] = {500.0f, 1500.0f, 2500.0f}; // formant frequencies in use
    float target[3] = {500.0f, 1500.0f, 2500.0f};  // and the ones being approached
    float time = 0.0f;                             // seconds into the syllable
    float length = 0.1f;                           // seconds
    float amp = 0.0f;                              // 0 is a silent syllable
    float pan = 0.5f;
    float rasp = 0.0f; // hiss amount, decaying
};

// The three formant frequencies (Hz) of each of the seven vowels.
inline constexpr float vowelFormants[7][3] = {
    {730.0f, 1090.0f, 2440.0f}, {530.0f, 1840.0f, 2480.0f}, {270.0f, 2290.0f, 3010.0f}, {570.0f, 840.0f, 2410.0f},
    {300.0f, 870.0f, 2240.0f},  {660.0f, 1700.0f, 2400.0f}, {490.0f, 1350.0f, 1690.0f},
};

// Two mouths whispering random syllables over a growling voiced source.
struct DemonWhisper
{
    float sampleRate = 48000.0f;
    float pitch = 55.0f; // of the voiced source, Hz
    float formantScale = 1.0f;
    float jitter = 0.0f; // slow random pitch deviation
    bool fry = false;    // flips every cycle: every other cycle is quieter
    Xorshift32 rng{0x9E3779B9u};
    float sampleRateOfFixedFilters = 0.0f; // the rate pitchWobble and hissFilter were set for
    float sawPhase = 0.0f;
    OnePole pitchWobble;
    Svf hissFilter;
    WhisperBank banks[2];
    // Bank b's three formant filters in lanes 0 to 2 of formants[b] (lane 3 at rest), so they tick
    // together; and the cut-off and rate each lane's coefficients were made for, which are kept
    // while those stand still.
    SvfQuad formants[2];
    float formantCutoff[2][3] = {};
    float formantRate[2][3] = {};

    void startNote (int note, float frequency) noexcept;
    void updateBlock (float whisperDemon, float airMotion) noexcept;
    void render (float airMotion, float whisperDemon, float& left, float& right) noexcept;
    void nextSyllable (WhisperBank& bank, float airMotion) noexcept;
};
} // namespace morvane
