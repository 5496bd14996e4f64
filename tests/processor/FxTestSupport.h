/*
 * Helpers for randomiser tests. They replay or advance an Xorshift32 from a given state,
 * separately from the code under test, so a test can predict the picks it should see. They also
 * compare two FxCharacter values field by field.
 */
#pragma once

#include "engine/blocks/Xorshift32.h"
#include "processor/randomizer/EffectCharacters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace morvane::test
{
// The draws that a generator in `state` would give next, replayed independently of the
// code under test.
inline std::vector<float> drawsFrom (uint32_t state, int count)
{
    Xorshift32 rng;
    rng.state = state;
    std::vector<float> draws;
    for (int i = 0; i < count; ++i)
        draws.push_back (rng.nextFloat());
    return draws;
}

// The unit value of the draw that left a generator in `state`.
inline float lastDraw (uint32_t state) { return static_cast<float> (state >> 8) * (1.0f / 16777216.0f); }

// Maps a unit draw to one of n indexes. With n = 4, u = 0.5 gives 2, while u = 1 gives 4, which
// min clamps to 3.
inline int pickOf (float u, int n) { return std::min (static_cast<int> (static_cast<float> (n) * u), n - 1); }

// Runs next() draws times and returns the state that is left; zero draws returns the state
// unchanged.
inline uint32_t stateAfter (uint32_t state, int draws)
{
    Xorshift32 rng;
    rng.state = state;
    for (int i = 0; i < draws; ++i)
        rng.next();
    return rng.state;
}

// Exact equality with no tolerance, one EXPECT_EQ per field, so every mismatching field is
// reported.
inline void expectSameCharacter (const FxCharacter& a, const FxCharacter& b)
{
    EXPECT_EQ (a.wrell, b.wrell);
    EXPECT_EQ (a.morvane, b.morvane);
    EXPECT_EQ (a.ringMix, b.ringMix);
    EXPECT_EQ (a.ringFreq, b.ringFreq);
    EXPECT_EQ (a.wobble, b.wobble);
    EXPECT_EQ (a.distType, b.distType);
    EXPECT_EQ (a.distDrive, b.distDrive);
    EXPECT_EQ (a.distTone, b.distTone);
    EXPECT_EQ (a.distMix, b.distMix);
    EXPECT_EQ (a.gateDepth, b.gateDepth);
    EXPECT_EQ (a.gateRate, b.gateRate);
    EXPECT_EQ (a.gatePattern, b.gatePattern);
    EXPECT_EQ (a.delayMix, b.delayMix);
    EXPECT_EQ (a.delayFeedback, b.delayFeedback);
    EXPECT_EQ (a.delayTime, b.delayTime);
    EXPECT_EQ (a.reverbMix, b.reverbMix);
    EXPECT_EQ (a.reverbSize, b.reverbSize);
    EXPECT_EQ (a.cutoff, b.cutoff);
    EXPECT_EQ (a.resonance, b.resonance);
    EXPECT_EQ (a.envAmount, b.envAmount);
}
} // namespace morvane::test
