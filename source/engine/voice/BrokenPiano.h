#pragma once

#include "engine/blocks/DelayLine.h"
#include "engine/blocks/FloatQuad.h"
#include "engine/blocks/Svf.h"
#include "engine/blocks/Xorshift32.h"

#include <cstdint>

namespace morvane
{
// One string loop: delay, one-pole loss lowpass and a dispersion allpass. What the note start
// decided; the loop's running state is in BrokenPiano's lanes.
struct PianoString
{
    DelayLine line;
    float delay = 100.0f;
    float gain = 0.99f;
    float damping = 0.2f;
    float allpass = 0.0f; // negative or 0
    float pan = 0.5f;
    bool muted = false; // rings in the loop but is not heard
};

// The strings side by side, string i in lane i (lane 3 and, with two strings, lane 2 unheard), so
// their filters step as one group of four: the settings copied at the note start, and the states.
struct PianoStringLanes
{
    static constexpr int lanes = 4;

    alignas (16) float readDelay[lanes] = {}; // delay held where DelayLine::read holds it
    alignas (16) float gain[lanes] = {};
    alignas (16) float damping[lanes] = {};
    alignas (16) float undamped[lanes] = {}; // 1 - damping
    alignas (16) float allpass[lanes] = {};
    alignas (16) float heard[lanes] = {}; // 1, or 0 for a muted string
    alignas (16) float leftShare[lanes] = {};
    alignas (16) float rightShare[lanes] = {};
    alignas (16) float lowpassState[lanes] = {};
    alignas (16) float allpassIn[lanes] = {};
    alignas (16) float allpassOut[lanes] = {};
};

// Two or three detuned string loops struck by a hammer, through a small body, with grit and a key
// clunk. "pianoBreak" acts only at the note start: detuning, muted strings and dead keys.
struct BrokenPiano
{
    float sampleRate = 48000.0f;
    float grit = 0.0f;
    float hammerLength = 100.0f; // samples
    float hammerTime = 1.0e9f;   // samples since the strike; the large start keeps the hammer silent
    float hammerAmp = 0.0f;
    float clunkTime = 1.0e9f;
    float clunkGain = 0.0f;
    float clunkPhase = 0.0f; // cycles, not wrapped: it only runs for 60 ms
    float pan = 0.5f;
    bool dead = false;
    int32_t stringCount = 3;
    PianoString pianoStrings[3];
    PianoStringLanes lanes;
    Svf hammerFilter;
    Svf clunkFilter;
    // The three body resonances as one group: 240, 95 and 900 Hz in lanes 0 to 2.
    SvfQuad bodyResonances;

    // Sets the rate and sizes the three string loops for the lowest key. Allocates: prepare only.
    void prepare (float rate);

    void startNote (int note, float frequency, float velocity, float pianoBreak) noexcept;

    // One sample; draws from the voice's generator.
    void render (Xorshift32& voiceRng, float& left, float& right) noexcept;
};
} // namespace morvane
