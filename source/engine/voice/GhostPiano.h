#pragma once

#include "engine/blocks/Svf.h"
#include "engine/blocks/Xorshift32.h"

#include <algorithm>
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
    int32_t modeCount = 0; // always even: the modes come in pairs
    // The modes one array per field, so they step two at a time in SSE2 doubles.
    alignas (16) double modeA[maxModes] = {};
    alignas (16) double modeB[maxModes] = {};
    alignas (16) double modeY1[maxModes] = {};
    alignas (16) double modeY2[maxModes] = {};
    alignas (16) double modeLeft[maxModes];  // 1 - pan
    alignas (16) double modeRight[maxModes]; // pan
    Svf thumpFilter;

    // The bank's output is computed a block ahead (it takes no input, so when it is computed does
    // not matter): the modes step through the block one pair at a time, each pair's state held in
    // registers. The first mode of every pair has one pan and the second another, so each of the
    // two lanes is summed bare and weighted once.
    static constexpr int aheadLength = 16;
    alignas (16) float aheadLeft[aheadLength] = {};
    alignas (16) float aheadRight[aheadLength] = {};
    int32_t aheadLeftToUse = 0; // computed samples not yet rendered

    GhostPiano() noexcept
    {
        std::fill (modeLeft, modeLeft + maxModes, 0.5);
        std::fill (modeRight, modeRight + maxModes, 0.5);
    }

    GhostMode mode (int k) const noexcept
    {
        return {modeA[k], modeB[k], modeY1[k], modeY2[k], static_cast<float> (modeRight[k])};
    }

    void startNote (int note, float frequency, float velocity, float ghostBreak) noexcept;

    // The next aheadLength samples of the bank into aheadLeft and aheadRight.
    void computeAhead() noexcept;

    // Draws from the voice's generator.
    void render (Xorshift32& voiceRng, float& left, float& right) noexcept;
};
} // namespace morvane
