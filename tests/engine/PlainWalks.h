#pragma once

// Walks that the engine steps in lanes or ahead of time, checked against RandomWalk itself stepped
// one value at a time next to them, drawing from a copy of the same generator.

#include "engine/blocks/RandomWalk.h"
#include "engine/blocks/Xorshift32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>

namespace morvane::walktest
{
inline constexpr float sampleRates[] = {44100.0f, 48000.0f, 192000.0f};

// A phase from which the steps-th step of increment lands on exactly 1 and no earlier step
// reaches it, or NaN. From a half up to 1 the floats are evenly spaced, so there every step adds
// the same rounded increment: the phase is 1 less steps of that, checked by stepping it (and the
// floats around it tried should a tie in the rounding have moved it).
inline float phaseLandingOnOne (float increment, int steps)
{
    const float rounded = (0.75f + increment) - 0.75f; // exact: both ends lie on the grid
    const double start = 1.0 - static_cast<double> (steps) * static_cast<double> (rounded);
    if (!(start >= 0.5))
        return std::numeric_limits<float>::quiet_NaN();
    float candidate = static_cast<float> (start);
    for (int k = 0; k < 8; ++k)
        candidate = std::nextafter (candidate, 0.0f);
    for (int k = 0; k < 17; ++k, candidate = std::nextafter (candidate, 1.0f))
    {
        float phase = candidate;
        int taken = 0;
        while (phase < 1.0f && taken < steps)
        {
            phase += increment;
            ++taken;
        }
        if (phase == 1.0f && taken == steps)
            return candidate;
    }
    return std::numeric_limits<float>::quiet_NaN();
}

// Plain walks, each stepped by RandomWalk on one generator; the counts say what a run went through.
template <std::size_t count>
struct PlainWalks
{
    RandomWalk walks[count];
    Xorshift32 rng;
    int segmentEnds = 0;
    int exactLandings = 0; // segment ends where the phase came to exactly 1
    int planted = 0;

    void step (int i) noexcept
    {
        RandomWalk& walk = walks[i];
        const float before = walk.phase;
        walk.step (rng);
        if (walk.phase < before)
        {
            ++segmentEnds;
            // phase - 1 is exact here, so 0 means the phase was 1.
            exactLandings += walk.phase == 0.0f ? 1 : 0;
        }
    }

    float advance (int i) noexcept
    {
        step (i);
        return walks[i].value();
    }

    // Moves walk i, and the product's phase of the same walk, to where its steps-th step from now
    // lands on exactly 1.
    void plantLanding (int i, int steps, float& productPhase)
    {
        const float phase = phaseLandingOnOne (walks[i].increment, steps);
        ASSERT_FALSE (std::isnan (phase))
            << "no phase lands on 1 after " << steps << " steps of " << walks[i].increment;
        walks[i].phase = phase;
        productPhase = phase;
        ++planted;
    }
};

// The product's state of a walk against the plain walk's, to the bit.
inline ::testing::AssertionResult sameWalk (float previous, float next, float phase, const RandomWalk& plain)
{
    if (previous == plain.previous && next == plain.next && phase == plain.phase)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "previous " << previous << " next " << next << " phase " << phase
                                         << "; the plain walk's " << plain.previous << ", " << plain.next << ", "
                                         << plain.phase;
}
} // namespace morvane::walktest
