#pragma once

#include "engine/blocks/Svf.h"
#include "engine/blocks/Xorshift32.h"

#include <cstdint>

namespace morvane
{
// One of the engine's four one-shot stings: 4.5 s of "Slam", "Shriek Stabs", "Sub Boom" or
// "Metal Crash". Everything it plays follows from the note, the type and the velocity that
// the trigger writes, so the same note and type always sound the same.
struct StingSlot
{
    enum Type : int32_t
    {
        slam = 0,
        shriekStabs = 1,
        subBoom = 2,
        metalCrash = 3 // also every unknown index
    };

    static constexpr int numOscillators = 5;
    static constexpr int numPartials = 10;
    static constexpr float lengthSeconds = 4.5f;
    static constexpr int numFalls = 6;

    bool active = false;
    float sampleRate = 48000.0f;
    float elapsed = 0.0f; // samples since the trigger
    float velocity = 1.0f;
    float frequency = 220.0f; // two octaves below the note
    float phase = 0.0f;       // sine body of Slam, Sub Boom and Metal Crash
    int32_t type = slam;
    alignas (16) float oscPhase[numOscillators] = {};
    float partialPhase[numPartials] = {};
    float partialRatio[numPartials] = {}; // relative to frequency x 0.5
    float partialDecay[numPartials] = {}; // seconds, at least 0.25
    float partialPan[numPartials] = {};   // share sent right
    // e^(-rate t) for the type's decays, stepped by one multiplication a sample from 1 at the
    // trigger; double, so 4.5 s of steps stay far within a float step of the exact curve.
    double fall[numFalls] = {};
    double fallStep[numFalls] = {};
    // The partials' envelopes e^(-2t / partialDecay), stepped the same way.
    alignas (16) double partialFall[numPartials] = {};
    alignas (16) double partialFallStep[numPartials] = {};
    Xorshift32 rng{0x9E3779B9u};
    // 0: noise high-pass (all); 1, 2: Sub Boom sweep and sub low-passes; 3, 4: the two saw groups.
    Svf filters[5];

    // Restarts the slot for a note: its sound depends only on note, type and velocity.
    void start (int note, float noteVelocity, int32_t stingType) noexcept;

    // Adds the sting to left and right; ends the sting on the first sample past 4.5 s and
    // leaves the rest of the range untouched.
    void render (float* left, float* right, int numSamples, float level) noexcept;

    // One sample of each type; Slam and Metal Crash get their partial bank's sample (bankL, bankR).
    void renderSlam (float t, float bankL, float bankR, float& outL, float& outR) noexcept;
    void renderShriekStabs (float t, float& outL, float& outR) noexcept;
    void renderSubBoom (float t, float& outL, float& outR) noexcept;
    void renderMetalCrash (float bankL, float bankR, float& outL, float& outR) noexcept;

    // numSamples samples of the partial bank into outL and outR, its envelopes where the last
    // sample left them. The bank owns its phases and envelopes and nothing else, so it can run
    // ahead of the rest of the sting.
    void renderPartialBank (float gain, int numSamples, float* outL, float* outR) noexcept;

    // One sample of the bank with its envelopes set for time t.
    void renderPartials (float t, float gain, float& outL, float& outR) noexcept;

private:
    // The swept filters are retuned on samples 0, 16, 32, ..., so the first sample of a sting
    // never hears an older sting's coefficients.
    bool isControlSample() const noexcept { return (static_cast<int32_t> (elapsed) & 15) == 0; }
    float advanceBody (float hz) noexcept;
    float fallAt (int k) const noexcept { return static_cast<float> (fall[k]); }
};
} // namespace morvane
