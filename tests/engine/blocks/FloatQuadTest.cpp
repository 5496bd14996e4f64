/*
 * Checks the four-lane saw, state-variable filter and sine-cosine against their scalar forms or
 * the library. Each test loads per-lane inputs with setLane and runs the quad kernel once per
 * sample. It then compares every lane with the scalar kernel given the same input. A lane mix-up,
 * or drift in state such as the saw's phase or the filter's memory, fails at the first sample
 * where it appears.
 */
#include "engine/blocks/FloatQuad.h"
#include "engine/blocks/PolyBlep.h"
#include "engine/blocks/Svf.h"
#include "engine/blocks/Xorshift32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace morvane;

TEST (FloatQuad, SawLanesGiveThePolyBlepSawOfEachLane)
{
    // Phases around the reset (just after it, just before it, on the edges of the correction),
    // in mid-cycle, and at the largest step a source takes.
    const struct
    {
        float phase;
        float increment;
    } cases[] = {{0.0f, 0.01f},    {0.004f, 0.01f},  {0.01f, 0.01f},    {0.0099f, 0.01f}, {0.5f, 0.01f},
                 {0.3f, 0.01f},    {0.99f, 0.01f},   {0.9905f, 0.01f},  {0.995f, 0.01f},  {0.9999f, 0.01f},
                 {0.0f, 0.45f},    {0.2f, 0.45f},    {0.449f, 0.45f},   {0.45f, 0.45f},   {0.56f, 0.45f},
                 {0.8f, 0.45f},    {0.999f, 0.45f},  {0.49999f, 0.45f}, {0.5f, 0.45f},    {0.7f, 1.0e-4f},
                 {1.0e-5f, 1e-4f}, {0.99995f, 1e-4f}};
    // Cases are taken four at a time. In the last group of the 22 only two lanes are real; the
    // others keep phase 0.3 and increment 0.01 and are not checked.
    constexpr int n = sizeof (cases) / sizeof (cases[0]);
    for (int start = 0; start < n; start += 4)
    {
        FloatQuad phase = splatQuad (0.3f);
        FloatQuad increment = splatQuad (0.01f);
        for (int lane = 0; lane < 4 && start + lane < n; ++lane)
        {
            phase.setLane (lane, cases[start + lane].phase);
            increment.setLane (lane, cases[start + lane].increment);
        }
        // The phase is saved before the call because polyBlepSawQuad advances its phase argument,
        // as polyBlepSaw advances scalarPhase. The two advanced phases must then match exactly.
        const FloatQuad expectedPhase = phase;
        const FloatQuad y = polyBlepSawQuad (phase, increment);
        for (int lane = 0; lane < 4 && start + lane < n; ++lane)
        {
            float scalarPhase = expectedPhase[lane];
            const float expected = polyBlepSaw (scalarPhase, increment[lane]);
            // Values may differ by up to 2e-6 through float rounding in the quad arithmetic, while
            // phases must match to the bit.
            EXPECT_NEAR (y[lane], expected, 2.0e-6f) << cases[start + lane].phase << " " << increment[lane];
            EXPECT_EQ (phase[lane], scalarPhase) << cases[start + lane].phase << " " << increment[lane];
        }
    }
}

TEST (FloatQuad, SawLanesFollowThePolyBlepSawThroughManyCycles)
{
    // Four saws at different rates for a second: the phases stay bit for bit those of the scalar
    // saw, the values within float rounding.
    const FloatQuad increment = {0.0013f, 0.021f, 0.137f, 0.45f};
    // Lane 3 starts at 0.999 with increment 0.45, so it wraps on its first sample and then roughly
    // every other sample.
    FloatQuad phase = {0.0f, 0.25f, 0.5f, 0.999f};
    float scalarPhase[4] = {0.0f, 0.25f, 0.5f, 0.999f};
    // 48000 samples, one second at 48 kHz.
    for (int i = 0; i < 48000; ++i)
    {
        const FloatQuad y = polyBlepSawQuad (phase, increment);
        for (int lane = 0; lane < 4; ++lane)
        {
            const float expected = polyBlepSaw (scalarPhase[lane], increment[lane]);
            ASSERT_NEAR (y[lane], expected, 2.0e-6f) << "lane " << lane << " sample " << i;
            ASSERT_EQ (phase[lane], scalarPhase[lane]) << "lane " << lane << " sample " << i;
        }
    }
}

TEST (FloatQuad, SvfLanesTickAsFourSvfs)
{
    // Four tunings (low, middle, near the top, a sharp peak), each lane fed its own noise.
    const struct
    {
        float cutoff;
        float q;
    } tunings[] = {{40.0f, 0.7f}, {1100.0f, 2.0f}, {20000.0f, 0.5f}, {2700.0f, 12.0f}};
    // Each lane is loaded from its scalar filter after that filter is tuned, so both start with
    // the same coefficients.
    Svf scalar[4];
    SvfQuad lanes;
    for (int lane = 0; lane < 4; ++lane)
    {
        SvfCoefficients (scalar[lane], tunings[lane].cutoff, tunings[lane].q, 48000.0f);
        lanes.setLane (lane, scalar[lane]);
    }
    Xorshift32 rng;
    // A fixed seed makes the noise, and so any failing sample, reproducible.
    rng.seed (7u);
    for (int i = 0; i < 4000; ++i)
    {
        FloatQuad x{};
        for (int lane = 0; lane < 4; ++lane)
            x.setLane (lane, rng.nextBipolar());
        // The three outputs must equal the scalar ones exactly at every sample, since any
        // difference would carry into later samples through the filter state.
        const auto out = lanes.tick (x);
        for (int lane = 0; lane < 4; ++lane)
        {
            const auto expected = scalar[lane].tick (x[lane]);
            ASSERT_EQ (out.band[lane], expected.band) << "lane " << lane << " sample " << i;
            ASSERT_EQ (out.low[lane], expected.low) << "lane " << lane << " sample " << i;
            ASSERT_EQ (out.high[lane], expected.high) << "lane " << lane << " sample " << i;
        }
    }
}

TEST (FloatQuad, SinCosLanesFollowTheLibraryOverAWholeCycle)
{
    // Angles as the organ forms them, 2 pi times a phase in [0, 1), and the ends of the range.
    double worstSine = 0.0, worstCosine = 0.0;
    auto check = [&] (FloatQuad x)
    {
        FloatQuad s, c;
        sinCosQuad (x, s, c);
        for (int lane = 0; lane < 4; ++lane)
        {
            // The library reference is taken in double, so the measured error is that of the float
            // result against the true value at the float argument.
            worstSine = std::max (worstSine, std::abs (s[lane] - std::sin (static_cast<double> (x[lane]))));
            worstCosine = std::max (worstCosine, std::abs (c[lane] - std::cos (static_cast<double> (x[lane]))));
        }
    };
    constexpr int steps = 1 << 20;
    for (int i = 0; i < steps; i += 4)
    {
        FloatQuad phase{};
        for (int lane = 0; lane < 4; ++lane)
            phase.setLane (lane, static_cast<float> (i + lane) / static_cast<float> (steps));
        // The phases stay below 1, so the angles cover one turn without reaching its end; that end
        // is checked separately below.
        check (6.28318548f * phase);
    }
    // The sweep's two ends plus two further angles inside the turn.
    check (FloatQuad{0.0f, 6.28318548f, 0.785398185f, 3.92699075f});
    // Only the worst error over all lanes and angles is asserted, so a failure shows how far off
    // the kernel was, not at which angle.
    EXPECT_LT (worstSine, 1.0e-7);
    EXPECT_LT (worstCosine, 1.0e-7);
}
