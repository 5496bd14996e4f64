#include "engine/blocks/TempoDelay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace morvane
{
namespace
{
    TEST (TempoDelay, ReadDistanceFollowsTempoAndNoteValue)
    {
        struct Case
        {
            double bpm;
            int delayTime;
            float sampleRate;
            float expected;
        };
        const Case cases[] = {
            {120.0, 3, 48000.0f, 6000.0f},  // "1/16": a quarter of half a second
            {120.0, 2, 48000.0f, 12000.0f}, // "1/8"
            {120.0, 1, 48000.0f, 18000.0f}, // "1/8."
            {120.0, 0, 48000.0f, 24000.0f}, // "1/4"
            {90.0, 1, 44100.0f, 22050.0f},
            {21.0, 0, 48000.0f, static_cast<float> (60.0 / 21.0 * 48000.0)},
            {399.0, 3, 96000.0f, static_cast<float> (0.25 * 60.0 / 399.0 * 96000.0)},
            // Out-of-range choices are clamped to the table.
            {120.0, 7, 48000.0f, 6000.0f},
            {120.0, -2, 48000.0f, 24000.0f},
            // Tempos outside (20, 400) run at 120 BPM.
            {10.0, 0, 48000.0f, 24000.0f},
            {20.0, 0, 48000.0f, 24000.0f},
            {400.0, 0, 48000.0f, 24000.0f},
            {0.0, 3, 48000.0f, 6000.0f},
            {-120.0, 3, 48000.0f, 6000.0f},
            {std::numeric_limits<double>::quiet_NaN(), 3, 48000.0f, 6000.0f},
            {std::numeric_limits<double>::infinity(), 3, 48000.0f, 6000.0f},
            // Never less than one sample.
            {399.0, 3, 1.0f, 1.0f},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (::testing::Message()
                          << c.bpm << " BPM, choice " << c.delayTime << ", " << c.sampleRate << " Hz");
            EXPECT_FLOAT_EQ (tempoDelayRead (c.bpm, c.delayTime, c.sampleRate), c.expected);
        }
    }

    // The delay as the master chain runs it: lines and tone filters set up as prepare does,
    // the read distance taken once per range, one processTempoDelay per sample.
    struct TempoDelayFixture
    {
        float sampleRate;
        DelayLine lineLeft, lineRight;
        OnePole toneLeft, toneRight;

        explicit TempoDelayFixture (float rate) : sampleRate (rate)
        {
            lineLeft.allocate (tempoDelayLineTarget (rate));
            lineRight.allocate (tempoDelayLineTarget (rate));
            toneLeft.coefficient = OnePole::coefficientFor (3500.0f, rate);
            toneRight.coefficient = toneLeft.coefficient;
        }

        void
        run (std::vector<float>& left, std::vector<float>& right, double bpm, int delayTime, float feedback, float mix)
        {
            const float delayRead = tempoDelayRead (bpm, delayTime, sampleRate);
            for (size_t i = 0; i < left.size(); ++i)
                processTempoDelay (lineLeft, lineRight, toneLeft, toneRight, delayRead, feedback, mix, left[i],
                                   right[i]);
        }
    };

    // Sum of squares over [start, start + length).
    double energy (const std::vector<float>& x, size_t start, size_t length)
    {
        double sum = 0.0;
        for (size_t i = start; i < start + length && i < x.size(); ++i)
            sum += static_cast<double> (x[i]) * x[i];
        return sum;
    }

    TEST (TempoDelay, LinesHoldFourSecondsInAPowerOfTwo)
    {
        TempoDelayFixture delay (48000.0f);
        EXPECT_EQ (delay.lineLeft.buffer.size(), 262144u);
        EXPECT_EQ (delay.lineRight.buffer.size(), 262144u);
    }

    TEST (TempoDelay, ImpulsePingPongsLeftThenRightScaledByFeedback)
    {
        constexpr float feedback = 0.5f;
        TempoDelayFixture delay (48000.0f);
        std::vector<float> left (30000, 0.0f), right (30000, 0.0f);
        left[0] = 1.0f;
        delay.run (left, right, 120.0, 3, feedback, 1.0f);

        const float c = delay.toneLeft.coefficient;
        // Each pass: the one-pole's first step keeps (1 - c) of its input, then tanh.
        const float firstEcho = std::tanh ((1.0f - c) * 0.5f); // mono sum of a left impulse
        const float secondEcho = std::tanh ((1.0f - c) * feedback * firstEcho);
        const float thirdEcho = std::tanh ((1.0f - c) * feedback * secondEcho);

        EXPECT_EQ (left[0], 1.0f);
        for (size_t i = 1; i < 6000; ++i)
            ASSERT_EQ (left[i], 0.0f) << i;
        EXPECT_FLOAT_EQ (left[6000], firstEcho);
        for (size_t i = 0; i < 12000; ++i)
            ASSERT_EQ (right[i], 0.0f) << i;
        EXPECT_FLOAT_EQ (right[12000], secondEcho);
        EXPECT_FLOAT_EQ (left[18000], thirdEcho);

        // Between the echoes only the tone filter's short tail remains; the left is silent around
        // the right's echo and the other way round.
        EXPECT_LT (energy (left, 6300, 11700), 1e-20);
        EXPECT_LT (energy (right, 12300, 11000), 1e-20);
        EXPECT_GT (energy (left, 18000, 300), 0.0);
    }

    TEST (TempoDelay, NoFeedbackGivesOneLeftEchoOnly)
    {
        TempoDelayFixture delay (48000.0f);
        std::vector<float> left (60000, 0.0f), right (60000, 0.0f);
        left[0] = 1.0f;
        delay.run (left, right, 120.0, 3, 0.0f, 0.7f);

        EXPECT_FLOAT_EQ (left[6000], 0.7f * std::tanh ((1.0f - delay.toneLeft.coefficient) * 0.5f));
        EXPECT_LT (energy (left, 1, 5999), 1e-30);
        EXPECT_LT (energy (left, 6300, 60000), 1e-20);
        for (size_t i = 0; i < right.size(); ++i)
            ASSERT_EQ (right[i], 0.0f) << i;
    }

    TEST (TempoDelay, RightInputReachesTheLeftLineOnly)
    {
        TempoDelayFixture delay (48000.0f);
        std::vector<float> left (13000, 0.0f), right (13000, 0.0f);
        right[0] = 1.0f;
        delay.run (left, right, 120.0, 3, 0.5f, 1.0f);
        // The mono sum enters the left line: a right impulse also comes back on the left first.
        EXPECT_FLOAT_EQ (left[6000], std::tanh ((1.0f - delay.toneLeft.coefficient) * 0.5f));
        EXPECT_LT (energy (right, 1, 11999), 1e-30);
        EXPECT_GT (right[12000], 0.0f);
    }

    TEST (TempoDelay, MixZeroLeavesTheSignalButKeepsTheLinesRunning)
    {
        TempoDelayFixture delay (48000.0f);
        std::vector<float> left (4000), right (4000);
        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] = std::sin (0.01f * static_cast<float> (i));
            right[i] = 0.5f * std::cos (0.02f * static_cast<float> (i));
        }
        const auto dryLeft = left;
        const auto dryRight = right;
        delay.run (left, right, 120.0, 3, 0.5f, 0.0f);
        EXPECT_EQ (left, dryLeft);
        EXPECT_EQ (right, dryRight);

        // Once the mix opens, what went in during the silent-mix range comes back.
        std::vector<float> laterLeft (3000, 0.0f), laterRight (3000, 0.0f);
        delay.run (laterLeft, laterRight, 120.0, 3, 0.5f, 1.0f);
        EXPECT_GT (energy (laterLeft, 0, 3000), 1.0);
    }

    TEST (TempoDelay, QuarterAt160BpmEchoesAfter18000Samples)
    {
        TempoDelayFixture delay (48000.0f);
        std::vector<float> left (20000, 0.0f), right (20000, 0.0f);
        left[0] = 1.0f;
        delay.run (left, right, 160.0, 0, 0.0f, 1.0f);
        EXPECT_LT (energy (left, 1, 17999), 1e-30);
        EXPECT_GT (left[18000], 0.1f);
    }
} // namespace
} // namespace morvane
