#pragma once

#include "engine/blocks/Svf.h"
#include "engine/blocks/Xorshift32.h"

namespace morvane
{
// A lub-dub heartbeat, saturated and centred, that speeds up and stumbles with panic. It has no
// block update: heartRate and heartPanic are read every sample.
struct Heartbeat
{
    float sampleRate = 48000.0f;
    float velocity = 1.0f;
    float pitchScale = 1.0f; // multiplies the thump pitches
    // The beat clock is double: a float clock stepped by 1/48000 drifts by several per cent
    // after half a minute and stops advancing altogether after about 512 seconds.
    double time = 0.0;      // seconds since the note start
    double nextBeat = 0.02; // seconds
    float lubTime = 1.0e9f; // seconds since the lub; sounds while below 0.35
    float dubTime = 1.0e9f; // seconds since the dub, negative before it; sounds while in [0, 0.3)
    float dubDelay = 0.3f;  // seconds from lub to dub
    float beatGain = 1.0f;
    float lubPhase = 0.0f; // cycles
    float dubPhase = 0.0f; // cycles
    Xorshift32 rng{0x9E3779B9u};
    Svf thumpFilter; // lowpass that turns noise into the thump's body

    // The lub's and the dub's three decays, e^(-k t) for their rates k (lubRates, dubRates), carried
    // from sample to sample in double instead of evaluated: each step multiplies by e^(-k dt) for
    // the time's exact float step dt, recomputed only when that step changes.
    struct Decays
    {
        double value[3] = {1.0, 1.0, 1.0};
        double factor[3] = {1.0, 1.0, 1.0};
        float step = 0.0f; // the time step the factors are for
    };
    static constexpr float lubRates[3] = {30.0f, 13.0f, 45.0f};
    static constexpr float dubRates[3] = {35.0f, 18.0f, 55.0f};
    Decays lubDecays;
    Decays dubDecays;
    bool dubDecaying = false; // dubDecays follow dubTime (from the dub's first sample)

    void startNote (int note, float frequency, float velocity) noexcept;
    // Left and right are equal: scaled (saturated (drive (...))).
    void render (float heartRate, float heartPanic, float& left, float& right) noexcept;
    // One sample on; what the saturation is given.
    float drive (float heartRate, float heartPanic) noexcept;
    static float saturated (float drive) noexcept;
    float scaled (float saturation) const noexcept { return saturation * (0.5f * velocity + 0.5f) * 0.9f; }
    // drive over length samples, into drives[0], drives[stride], ...
    void renderDrives (float heartRate, float heartPanic, int length, float* drives, int stride) noexcept;
};
} // namespace morvane
