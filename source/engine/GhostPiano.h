#pragma once

#include "engine/Svf.h"
#include "engine/Xorshift32.h"

#include <cstdint>

namespace morvane
{
// One decaying partial as a two-pole resonator ringing from its start values. Double: at high
// rates 1 - cos w and 1 - r of the low partials fall below single precision, and the rounded
// poles sit on or outside the unit circle.
struct GhostMode
{
    double a = 0.0; // 2 r cos w
    double b = 0.0; // r^2
    double y1 = 0.0;
    double y2 = 0.0;
    float pan = 0.5f; // share sent right
};

// A detuned, slightly inharmonic piano made of beating partial pairs, with grit and a thump.
struct GhostPiano
{
    static constexpr int maxModes = 24;

    float sampleRate = 48000.0f;
    float noiseDepth = 0.0f;
    float thumpTime = 1.0e9f; // samples since the note started; the large start keeps the thump silent
    float thumpGain = 0.0f;
    bool broken = false;
    int32_t modeCount = 0;
    GhostMode modes[maxModes];
    Svf thumpFilter;

    void startNote (int note, float frequency, float velocity, float ghostBreak) noexcept;

    // Draws from the voice's generator.
    void render (Xorshift32& voiceRng, float& left, float& right) noexcept;
};
} // namespace morvane
