/*
 * Pins the behaviour of the small blocks shared by the engine's voices and effects with
 * hand-worked numbers: the Xorshift32 generator, the RandomWalk that glides between drawn targets,
 * the power-of-two DelayLine with clamped fractional reads, the OnePole smoother, the Svf
 * coefficients and tick, and one polyBlepSaw step. Each test builds its block directly, sets its
 * public fields and checks exact or tolerance-bounded values, so a change to any formula shows up
 * as a concrete number.
 */
#include "FilterMeasure.h"
#include "engine/blocks/DelayLine.h"
#include "engine/blocks/Envelope.h"
#include "engine/blocks/OnePole.h"
#include "engine/blocks/PolyBlep.h"
#include "engine/blocks/RandomWalk.h"
#include "engine/blocks/Svf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace morvane;

TEST (Xorshift32, FirstStepFromSeedOneAndZeroSeed)
{
    Xorshift32 rng;
    rng.seed (1);
    // 1 -> 0x2001 -> 0x2001 -> 0x2001 ^ 0x40020
    EXPECT_EQ (rng.next(), 0x42021u);
    // A zero seed is turned into state 1, since an all-zero xorshift state would only ever produce
    // zero.
    rng.seed (0);
    EXPECT_EQ (rng.state, 1u);
    Xorshift32 draws;
    draws.seed (1);
    // The expected float matches the top 24 bits of the first draw, 0x42021 >> 8 = 0x420 = 1056,
    // divided by 2^24.
    EXPECT_FLOAT_EQ (draws.nextFloat(), 1056.0f / 16777216.0f);
}

TEST (RandomWalk, DrawsOnlyWhenASegmentEndsAndGlidesWithRaisedCosine)
{
    Xorshift32 rng;
    rng.seed (12345);
    // The copy yields the same sequence, so its first two bipolar draws are the targets the walk
    // must pick, and its final state is where rng must end after exactly two draws.
    Xorshift32 expected = rng;
    const float first = expected.nextBipolar();
    const float second = expected.nextBipolar();

    RandomWalk walk;
    // With an increment of 0.5 a segment lasts two advances: the phase reaches 0.5, then 1, which
    // ends the segment, draws the next target and restarts at phase 0.
    walk.increment = 0.5f;
    EXPECT_FLOAT_EQ (walk.advance (rng), 0.0f); // phase 0.5, still gliding 0 -> 0
    // The first advance stays inside the opening segment, so the generator is not touched.
    EXPECT_EQ (rng.state, 12345u);
    EXPECT_FLOAT_EQ (walk.advance (rng), 0.0f); // segment ends: new target, phase 0
    EXPECT_FLOAT_EQ (walk.next, first);
    EXPECT_FLOAT_EQ (walk.advance (rng), 0.5f * first); // half-way up the raised cosine
    EXPECT_FLOAT_EQ (walk.advance (rng), first);        // next segment starts at the old target
    EXPECT_FLOAT_EQ (walk.previous, first);
    EXPECT_FLOAT_EQ (walk.next, second);
    EXPECT_EQ (rng.state, expected.state);
}

TEST (DelayLine, PowerOfTwoSizing)
{
    const struct
    {
        int32_t target, length;
    } cases[] = {{-3, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 4}, {4096, 4096}, {4097, 8192}, {48000 / 15 + 8, 4096}};
    // Targets at or below 1 still get one slot; above that the size rounds up to the next power of
    // two, e.g. 3 -> 4, 4097 -> 8192 and 48000 / 15 + 8 = 3208 -> 4096, with the mask one less
    // than the size.
    for (const auto& c : cases)
    {
        EXPECT_EQ (powerOfTwoAtLeast (c.target), c.length) << c.target;
        DelayLine line;
        // Set to a non-zero index first to show that allocate restarts writing at 0.
        line.writeIndex = 3;
        line.allocate (c.target);
        EXPECT_EQ (line.buffer.size(), static_cast<size_t> (c.length));
        EXPECT_EQ (line.mask, c.length - 1);
        EXPECT_EQ (line.writeIndex, 0);
    }
}

TEST (DelayLine, EmptyUntilAllocated)
{
    DelayLine line;
    EXPECT_TRUE (line.buffer.empty());
    EXPECT_EQ (line.writeIndex, 0);
    EXPECT_EQ (line.mask, 0);
}

TEST (DelayLine, ReadClampsAndInterpolates)
{
    DelayLine line;
    line.allocate (8);
    for (int i = 1; i <= 8; ++i)
        line.write (10.0f * static_cast<float> (i)); // 10..80 at indexes 0..7
    EXPECT_EQ (line.writeIndex, 0);

    const struct
    {
        float delay, value;
    } cases[] = {
        {1.0f, 80.0f},                                    // newest sample
        {2.5f, 65.0f},                                    // between 60 and 70
        {0.2f, 80.0f},                                    // below one sample: held at 1
        {-4.0f, 80.0f},                                   //
        {std::numeric_limits<float>::quiet_NaN(), 80.0f}, // not a delay: held at 1
        {5.0f, 40.0f},                                    // the longest allowed, mask - 2
        {100.0f, 40.0f},                                  // longer: held at mask - 2
    };
    // Reads count back from the write position: delay 1 is the newest sample at index 7, and delay
    // 2.5 falls half-way between index 6 (70) and index 5 (60), giving 65. Delays below 1,
    // negative or NaN are held at 1, and the longest allowed is mask - 2 = 5, which lands on index
    // 3 (40).
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (line.read (c.delay), c.value) << c.delay;

    // Three more writes fill indexes 0 to 2 and leave writeIndex at 3, so delay 3 is index 0 (90)
    // and delay 4 wraps back to index 7 (80).
    line.write (90.0f);
    line.write (100.0f);
    line.write (110.0f);
    EXPECT_FLOAT_EQ (line.read (3.5f), 85.0f); // interpolates across the wrap: 80 at 7, 90 at 0

    // clear zeroes the samples but keeps writeIndex where it was, so any read afterwards gives 0.
    line.clear();
    EXPECT_EQ (line.writeIndex, 3);
    EXPECT_FLOAT_EQ (line.read (2.0f), 0.0f);
}

TEST (OnePole, StepAndCoefficient)
{
    OnePole pole;
    pole.coefficient = 0.5f;
    // The expected values follow state += coefficient * (input - state): 0.5 * 1 = 0.5, then 0.5 +
    // 0.5 * 0.5 = 0.75, then 0.75 + 0.5 * (0 - 0.75) = 0.375.
    EXPECT_FLOAT_EQ (pole.step (1.0f), 0.5f);
    EXPECT_FLOAT_EQ (pole.step (1.0f), 0.75f);
    EXPECT_FLOAT_EQ (pole.step (0.0f), 0.375f);
    EXPECT_FLOAT_EQ (pole.state, 0.375f);
    OnePole smoother;
    smoother.coefficient = OnePole::coefficientFor (12.0f, 48000.0f);
    // The allowed error is 0.01 Hz at 12 Hz and 5.5 Hz, that is 0.1 %, at 5500 Hz.
    EXPECT_NEAR (test::measuredCutoffHz (smoother, 48000.0), 12.0, 0.01);
    smoother.coefficient = OnePole::coefficientFor (5500.0f, 44100.0f);
    EXPECT_NEAR (test::measuredCutoffHz (smoother, 44100.0), 5500.0, 5.5);
    // A zero cut-off yields coefficient 1, with which a step returns its input unchanged.
    EXPECT_FLOAT_EQ (OnePole::coefficientFor (0.0f, 48000.0f), 1.0f);
}

TEST (Svf, ConstructionValues)
{
    const Svf svf;
    EXPECT_EQ (svf.a1, 1.0f);
    EXPECT_EQ (svf.k, 1.0f);
    EXPECT_EQ (svf.a2, 0.0f);
    EXPECT_EQ (svf.a3, 0.0f);
    EXPECT_EQ (svf.ic1eq, 0.0f);
    EXPECT_EQ (svf.ic2eq, 0.0f);
}

namespace
{
struct ExpectedSvf
{
    double a1, a2, a3, k;
};

// Computed in double, so the float coefficients are checked against a more precise reference with
// a relative tolerance of 1e-5.
ExpectedSvf expectedFor (double f, double k, double sr)
{
    const double g = std::tan (M_PI * f / sr);
    const double a1 = 1.0 / (1.0 + g * (g + k));
    return {a1, g * a1, g * g * a1, k};
}
} // namespace

TEST (Svf, CoefficientLimits)
{
    const struct
    {
        float cutoff, q, sampleRate;
        ExpectedSvf expected;
    } cases[] = {
        {12000.0f, 0.5f, 48000.0f, {0.25, 0.25, 0.25, 2.0}}, // g = tan(pi/4) = 1
        {5.0f, 1.0f, 48000.0f, expectedFor (15.0, 1.0, 48000.0)},
        {-100.0f, 1.0f, 48000.0f, expectedFor (15.0, 1.0, 48000.0)},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f, 48000.0f, expectedFor (15.0, 1.0, 48000.0)},
        {1.0e6f, 1.0f, 48000.0f, expectedFor (21600.0, 1.0, 48000.0)},
        {30000.0f, 2.0f, 44100.0f, expectedFor (19845.0, 0.5, 44100.0)},
        {1000.0f, 0.01f, 48000.0f, expectedFor (1000.0, 20.0, 48000.0)}, // q held at 0.05
        {1000.0f, 0.05f, 48000.0f, expectedFor (1000.0, 20.0, 48000.0)},
    };
    // The cases pin the limits: the cut-off is held between 15 Hz and 0.45 of the rate (21600 at
    // 48000, 19845 at 44100), a negative or NaN cut-off goes to 15 Hz, and k is 1 / q with q held
    // at no less than 0.05, so q 0.01 and 0.05 both give k = 20. In the first case g = 1, so a1 =
    // 1 / (1 + 1 * (1 + 2)) = 0.25.
    for (const auto& c : cases)
    {
        Svf svf;
        svf.ic1eq = 0.3f;
        svf.ic2eq = -0.2f;
        SvfCoefficients (svf, c.cutoff, c.q, c.sampleRate);
        EXPECT_NEAR (svf.a1, c.expected.a1, 1e-5 * c.expected.a1) << c.cutoff;
        EXPECT_NEAR (svf.a2, c.expected.a2, 1e-5 * c.expected.a2) << c.cutoff;
        EXPECT_NEAR (svf.a3, c.expected.a3, 1e-5 * c.expected.a3) << c.cutoff;
        EXPECT_FLOAT_EQ (svf.k, static_cast<float> (c.expected.k)) << c.cutoff;
        EXPECT_EQ (svf.ic1eq, 0.3f); // a moving cut-off keeps the filter's state
        EXPECT_EQ (svf.ic2eq, -0.2f);
    }
}

TEST (Svf, TickByHandAndDcSettles)
{
    Svf svf;
    SvfCoefficients (svf, 12000.0f, 0.5f, 48000.0f); // a1 = a2 = a3 = 0.25, k = 2
    // The expected values match band = a1 * ic1eq + a2 * (x - ic2eq) = 0.25, low = ic2eq + a2 *
    // ic1eq + a3 * (x - ic2eq) = 0.25, high = x - k * band - low = 0.25, with each state becoming
    // 2 * output - old state = 0.5. From states 0.5 the second tick gives band 0.25, low 0.75 and
    // high -0.25.
    auto out = svf.tick (1.0f);
    EXPECT_FLOAT_EQ (out.band, 0.25f);
    EXPECT_FLOAT_EQ (out.low, 0.25f);
    EXPECT_FLOAT_EQ (out.high, 0.25f);
    EXPECT_FLOAT_EQ (svf.ic1eq, 0.5f);
    EXPECT_FLOAT_EQ (svf.ic2eq, 0.5f);
    out = svf.tick (1.0f);
    EXPECT_FLOAT_EQ (out.band, 0.25f);
    EXPECT_FLOAT_EQ (out.low, 0.75f);
    EXPECT_FLOAT_EQ (out.high, -0.25f);

    Svf lowpass;
    SvfCoefficients (lowpass, 1000.0f, 0.7f, 48000.0f);
    // 20000 samples of constant input are many time constants at 1000 Hz, so low reaches the input
    // and band and high fall to within 1e-4 of zero.
    for (int i = 0; i < 20000; ++i)
        out = lowpass.tick (1.0f);
    EXPECT_NEAR (out.low, 1.0f, 1e-4);
    EXPECT_NEAR (out.band, 0.0f, 1e-4);
    EXPECT_NEAR (out.high, 0.0f, 1e-4);
}

TEST (PolyBlepSaw, CorrectsNearTheResetAndWrapsOnce)
{
    const struct
    {
        float phase, increment, value, phaseAfter;
    } cases[] = {
        {0.25f, 0.1f, -0.5f, 0.35f},   // plain ramp
        {0.5f, 0.1f, 0.0f, 0.6f},      //
        {0.0f, 0.1f, 0.0f, 0.1f},      // at the reset the step is split evenly
        {0.05f, 0.1f, -0.65f, 0.15f},  // t = 0.5 after the reset
        {0.95f, 0.1f, 0.65f, 0.05f},   // t = -0.5 before the reset; wraps
        {0.99f, 0.5f, 0.0196f, 0.49f}, // wraps once only
    };
    // The expected values match a ramp 2 * phase - 1 minus a polyBLEP residual near the reset,
    // with t the distance from it in increments: at phase 0.05, t = 0.5, residual 2t - t*t - 1 =
    // -0.25, so -0.9 + 0.25 = -0.65; at 0.99 with increment 0.5, t = -0.02, residual t*t + 2t + 1
    // = 0.9604, so 0.98 - 0.9604 = 0.0196. The phase then moves on by the increment and drops by 1
    // past the top, 1.49 -> 0.49.
    for (const auto& c : cases)
    {
        float phase = c.phase;
        EXPECT_NEAR (polyBlepSaw (phase, c.increment), c.value, 1e-5f) << c.phase;
        EXPECT_NEAR (phase, c.phaseAfter, 1e-6f) << c.phase;
    }
}
