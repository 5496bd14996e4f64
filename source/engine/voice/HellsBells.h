#pragma once

#include "engine/blocks/Svf.h"
#include "engine/blocks/Xorshift32.h"

namespace morvane
{
// The 24 decaying rotating phasors, one array per field so the bank updates two partials per
// SSE2 instruction; im is a partial's output. Double: the long low partials at high rates decay
// by less than a single-precision step per sample, so they would ring on for ever.
struct BellPartials
{
    static constexpr int count = 24;

    alignas (16) double re[count] = {};
    alignas (16) double im[count] = {};
    alignas (16) double c[count] = {};     // cos of the phase step, times the decay
    alignas (16) double s[count] = {};     // sin of the phase step, times the decay
    alignas (16) double left[count] = {};  // 1 - pan
    alignas (16) double right[count] = {}; // pan
    alignas (16) double decay[count] = {};
    float amp[count] = {};
    float offsetHz[count] = {}; // so the two partials of a pair beat
};

// Bell tables by partial pair.
inline constexpr float bellRatiosClean[12] = {0.5f,   1.0f,   1.183f, 1.506f, 2.0f,   2.514f,
                                              2.662f, 3.011f, 4.166f, 5.433f, 6.796f, 0.25f};
inline constexpr float bellRatiosSinister[12] = {0.47f, 1.0f,  1.062f, 1.414f, 1.94f, 2.38f,
                                                 2.79f, 2.88f, 4.42f,  5.2f,   7.1f,  0.25f};
inline constexpr float bellAmps[12] = {0.35f, 0.5f, 0.45f, 0.25f, 1.0f, 0.45f, 0.35f, 0.3f, 0.2f, 0.12f, 0.08f, 0.0f};
inline constexpr float bellDecays[12] = {1.0f,  0.65f, 0.5f,  0.35f, 0.45f, 0.25f,
                                         0.22f, 0.18f, 0.12f, 0.09f, 0.06f, 1.2f};

// Twelve beating partial pairs of a struck bell with a clanking strike. "bellSinister" is taken at
// the note start only.
struct HellsBells
{
    float sampleRate = 48000.0f;
    float frequency = 220.0f;
    float time = 0.0f; // seconds since the note start, advanced per block
    float sinister = 0.0f;
    float strikeTime = 1.0e9f; // samples since the strike
    float strikeGain = 0.0f;
    float clankPhase = 0.0f;
    float ratios[12] = {};
    float tunedShift = 0.0f; // the sag the phase steps were last computed for; 0 before the first
    BellPartials partials;   // pair i is partials 2i and 2i + 1
    Xorshift32 rng{0x9E3779B9u};
    Svf strikeFilter;

    void startNote (int note, float frequency, float velocity, float bellSinister) noexcept;
    void updateBlock (int blockLength) noexcept;
    void tune() noexcept;
    void render (float& left, float& right) noexcept;
};
} // namespace morvane
