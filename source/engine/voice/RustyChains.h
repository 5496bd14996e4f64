#pragma once

#include "engine/blocks/Svf.h"
#include "engine/blocks/Xorshift32.h"

#include <cstdint>

namespace morvane
{
// The tuning of one ringing mode of a chain link: a two-pole resonator. Double, so the low links
// of low notes keep their pitch and their poles inside the unit circle at high rates.
struct ChainResonator
{
    float freq = 1000.0f; // Hz
    double b1 = 0.0;      // 2r cos w
    double b2 = 0.0;      // r^2
    float gain = 0.0f;
};

// The fifteen links as they ring, one array per field and a silent sixteenth, so they step two
// at a time in SSE2 doubles; the coefficients are copied from the links at each retune. Each
// link rings scaled by its group's share of the sum (1.3 for group 2, else 1), so the outputs
// add up as they stand.
struct ChainBank
{
    static constexpr int size = 16;

    alignas (16) double b1[size] = {};
    alignas (16) double b2[size] = {};
    alignas (16) double y1[size] = {};
    alignas (16) double y2[size] = {};
    alignas (16) double weight[size] = {}; // the group's share of the sum
    float gain[size] = {};
};

// Base frequency of the three link groups, and the five link ratios of a group.
inline constexpr float chainGroupHz[3] = {1650.0f, 2450.0f, 420.0f};
inline constexpr float chainRatios[5] = {1.0f, 1.47f, 2.09f, 2.56f, 3.21f};

// A random stream of metal impacts, bounces and rust scrapes ringing fifteen tuned links.
struct RustyChains
{
    float sampleRate = 48000.0f;
    float rattleRate = 10.0f; // main impacts per second, on average
    float level = 1.0f;
    float strength = 0.0f; // of the latest main impact
    float hitAmp = 0.0f;   // of the current noise burst
    float pan = 0.5f;
    float rustCache = -1.0f;   // chainRust the links are tuned for; -1 forces a retune
    float rattleCache = -1.0f; // chainRattle rattleRate was computed for
    float filterRust = -1.0f;  // chainRust and the rate chainFilter is tuned for
    float filterRate = 0.0f;
    int32_t nextImpact = 1; // samples
    int32_t bouncesLeft = 0;
    int32_t nextBounce = 0;
    int32_t scrapesLeft = 0;
    int32_t nextScrape = 0;
    int32_t group = 0; // link group the bursts excite
    int32_t burstLeft = 0;
    int32_t burstLength = 1;
    Xorshift32 rng{0x9E3779B9u};
    ChainResonator links[15]; // group g is links 5g to 5g + 4
    ChainBank bank;
    Svf chainFilter; // its high output is the burst noise

    void startNote (int note, float frequency, float velocity) noexcept;
    void updateBlock (float chainRattle, float chainRust) noexcept;
    void render (float chainRattle, float chainRust, float& left, float& right) noexcept;
    void hit (float amp, int group, bool bounce) noexcept;
};
} // namespace morvane
