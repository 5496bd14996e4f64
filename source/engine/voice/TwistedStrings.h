#pragma once

#include "engine/blocks/RandomWalk.h"
#include "engine/blocks/Svf.h"
#include "engine/blocks/Xorshift32.h"

namespace morvane
{
// One bowed player: a drifting, vibrating saw.
struct StringPartial
{
    float phase = 0.0f;
    RandomWalk drift;
    float increment = 0.01f; // cycles per sample
    float detune = 0.0f;     // -1 to 1
    float vibratoRate = 5.0f;
    float vibratoPhase = 0.0f;
    float vibratoDepth = 10.0f; // cents
    float vibratoDelay = 0.3f;  // seconds
    float onsetDelay = 0.0f;    // seconds
    float attackTime = 0.1f;    // seconds
    float pan = 0.5f;
    float gain = 0.0f;
};

// The string body's five resonances.
inline constexpr float stringBodyHz[5] = {275.0f, 460.0f, 1100.0f, 2700.0f, 3600.0f};
inline constexpr float stringBodyQ[5] = {3.0f, 4.0f, 2.0f, 1.6f, 2.5f};
inline constexpr float stringBodyMix[5] = {0.55f, 0.5f, 0.3f, 0.45f, 0.25f};

// The dry signal plus the body's resonances.
float stringBody (Svf bank[5], float x) noexcept;

// Eight unison players and two dissonant ones (a semitone and a tritone up) through a string body.
// "symphonyTwist" acts in every block.
struct TwistedStrings
{
    float sampleRate = 48000.0f;
    float frequency = 220.0f;
    float time = 0.0f; // seconds since the note start, advanced per block
    float velocity = 1.0f;
    float bodyRegister = 1.0f; // body tuning by range: 0.5, 0.72 or 1
    float screech = 0.0f;
    float bowNoise = 0.02f;
    float tremoloPhase = 0.0f; // cycles of the 11 Hz tremolo
    float tremolo = 1.0f;
    Xorshift32 rng{0x9E3779B9u};
    StringPartial partials[10];
    Svf bodyA[5]; // left
    Svf bodyB[5]; // right, tuned 3 % higher
    Svf toneL;
    Svf toneR;
    Svf edgeL; // high output is the screech
    Svf edgeR;
    Svf bowFilter;

    void startNote (int note, float frequency, float velocity) noexcept;
    void updateBlock (float symphonyTwist, int blockLength) noexcept;
    void render (float& left, float& right) noexcept;
};
} // namespace morvane
