#pragma once

#include "engine/blocks/FloatQuad.h"
#include "engine/blocks/Svf.h"
#include "engine/blocks/Xorshift32.h"

namespace morvane
{
// The ten players, one array per field so that four step at once: eight unison players and two
// dissonant ones, each a drifting, vibrating saw. The two spare lanes stay silent (they never
// start, and have no drift).
struct StringLanes
{
    static constexpr int size = 12;

    alignas (16) float phase[size] = {};                                            // saw phase
    alignas (16) float increment[size] = {0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f, // cycles per sample
                                          0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f};
    alignas (16) float detune[size] = {}; // -1 to 1
    alignas (16) float vibratoRate[size] = {};
    alignas (16) float vibratoPhase[size] = {};
    alignas (16) float vibratoDepth[size] = {};                                   // cents
    alignas (16) float vibratoDelay[size] = {};                                   // seconds
    alignas (16) float onsetDelay[size] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f,    0.0f, // seconds
                                           0.0f, 0.0f, 0.0f, 0.0f, 1.0e30f, 1.0e30f};
    alignas (16) float attackTime[size] = {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, // seconds
                                           0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f};
    alignas (16) float pan[size] = {};
    alignas (16) float gain[size] = {};
    alignas (16) float gainLeft[size] = {};  // (1 - pan) x gain, 0 while the player is inaudible
    alignas (16) float gainRight[size] = {}; // pan x gain, likewise
    alignas (16) float bowGain[size] = {};   // gain, likewise
    // Each player's drift walk, as RandomWalk steps it.
    alignas (16) float walkPrevious[size] = {};
    alignas (16) float walkNext[size] = {};
    alignas (16) float walkPhase[size] = {};
    alignas (16) float walkIncrement[size] = {};
};

// The string body's five resonances.
inline constexpr float stringBodyHz[5] = {275.0f, 460.0f, 1100.0f, 2700.0f, 3600.0f};
inline constexpr float stringBodyQ[5] = {3.0f, 4.0f, 2.0f, 1.6f, 2.5f};
inline constexpr float stringBodyMix[5] = {0.55f, 0.5f, 0.3f, 0.45f, 0.25f};

// The two string bodies as ten filters interleaved left and right ({A0, B0, A1, B1}, {A2, B2, A3,
// B3}, {A4, B4, spare, spare}; B tuned 3 % higher), with each lane's share of the sum.
struct StringBody
{
    SvfQuad filters[3];
    FloatQuad mix[3] = {}; // stringBodyMix of the lane's resonance, 0 in the spare lanes
};

// The dry signal plus the body's resonances, for x = {left, right, left, right}; the result
// comes in the same lanes.
inline FloatQuad stringBody (StringBody& body, FloatQuad x) noexcept
{
    FloatQuad sum = body.mix[0] * body.filters[0].tick (x).band;
    sum += body.mix[1] * body.filters[1].tick (x).band;
    sum += body.mix[2] * body.filters[2].tick (x).band;
    // The left resonances sit in lanes 0 and 2, the right in 1 and 3.
    return 0.35f * x + (sum + shuffled<2, 3, 0, 1> (sum));
}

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
    static constexpr int numPlayers = 10;

    StringLanes lanes;
    // The tone, the body and the edge carry left and right in lanes {left, right, left, right}.
    SvfQuad tone;
    StringBody body;
    SvfQuad edge; // its high output is the screech
    Svf bowFilter;

    void startNote (int note, float frequency, float velocity) noexcept;
    void updateBlock (float symphonyTwist, int blockLength) noexcept;
    void render (float& left, float& right) noexcept;

    // Steps every drift walk through the block; value gets each walk's value after its first step.
    // updateBlock's first task (public so that the tests can compare the values with RandomWalk's).
    void stepDrift (int blockLength, float* value) noexcept;
};
} // namespace morvane
