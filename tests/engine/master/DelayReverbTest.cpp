#include "engine/master/DelayReverb.h"
#include "engine/FilterMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace morvane
{
namespace
{
    struct ReverbRun
    {
        std::vector<float> left, right;
    };

    // A left impulse through a prepared, cleared reverb tuned to size.
    ReverbRun leftImpulse (DelayReverb& reverb, float size, int numSamples)
    {
        reverb.setSize (size);
        ReverbRun run;
        run.left.resize (static_cast<size_t> (numSamples));
        run.right.resize (static_cast<size_t> (numSamples));
        for (int i = 0; i < numSamples; ++i)
            reverb.process (i == 0 ? 1.0f : 0.0f, 0.0f, run.left[static_cast<size_t> (i)],
                            run.right[static_cast<size_t> (i)]);
        return run;
    }

    size_t firstNonZero (const std::vector<float>& x)
    {
        for (size_t i = 0; i < x.size(); ++i)
            if (x[i] != 0.0f)
                return i;
        return x.size();
    }

    TEST (DelayReverb, PrepareSizesLinesForTheRate)
    {
        struct Case
        {
            float rate;
            size_t lineLength, preDelayLength;
        };
        for (const auto& c : {Case{48000.0f, 16384, 8192}, Case{44100.0f, 16384, 8192}, Case{96000.0f, 32768, 16384},
                              Case{22050.0f, 8192, 4096}})
        {
            SCOPED_TRACE (c.rate);
            DelayReverb reverb;
            reverb.prepare (c.rate);
            EXPECT_EQ (reverb.sampleRate, c.rate);
            for (const auto& line : reverb.lines)
            {
                EXPECT_EQ (line.buffer.size(), c.lineLength);
                EXPECT_EQ (line.writeIndex, 0);
            }
            EXPECT_EQ (reverb.inputLeft.buffer.size(), c.preDelayLength);
            EXPECT_EQ (reverb.inputRight.buffer.size(), c.preDelayLength);
            for (const auto& damping : reverb.damping)
                EXPECT_NEAR (test::measuredCutoffHz (damping, c.rate), 5500.0, 5.5);

            // The longest line at the largest size fits at every rate.
            reverb.setSize (1.0f);
            EXPECT_LT (reverb.lineLength[7], static_cast<float> (c.lineLength - 3));
        }
    }

    TEST (DelayReverb, SizeSetsLengthsAndSixtyDecibelDecay)
    {
        DelayReverb reverb;
        reverb.prepare (48000.0f);
        reverb.setSize (0.0f);
        EXPECT_NEAR (reverb.lineLength[0], 0.55 * 1013.0, 1e-3);
        EXPECT_NEAR (reverb.lineLength[7], 0.55 * 2381.0, 1e-3);
        // One pass of line i loses lineLength / decay of 60 dB: 1.5 s at size 0.
        EXPECT_NEAR (reverb.lineGain[0], std::pow (10.0, -3.0 * 0.55 * 1013.0 / (1.5 * 48000.0)), 1e-6);

        reverb.setSize (1.0f);
        EXPECT_NEAR (reverb.lineLength[0], 1.65 * 1013.0, 1e-2);
        EXPECT_NEAR (reverb.lineGain[7], std::pow (10.0, -3.0 * 1.65 * 2381.0 / (13.5 * 48000.0)), 1e-6);

        // Lengths scale with the rate so the sound does not.
        reverb.prepare (96000.0f);
        reverb.setSize (1.0f);
        EXPECT_NEAR (reverb.lineLength[0], 2.0 * 1.65 * 1013.0, 2e-2);
        EXPECT_NEAR (reverb.lineGain[7], std::pow (10.0, -3.0 * 1.65 * 2381.0 / (13.5 * 48000.0)), 1e-6);
    }

    TEST (DelayReverb, LeftImpulseReachesBothOutputsAtTheSameSample)
    {
        for (const float size : {0.0f, 0.5f, 1.0f})
        {
            SCOPED_TRACE (size);
            DelayReverb reverb;
            reverb.prepare (48000.0f);
            const auto run = leftImpulse (reverb, size, 6000);

            // 25 ms of pre-delay (whose read follows its write, so one sample sooner) and then
            // line 0, the shortest, whose interpolated read first touches the impulse at the
            // integer part of its length.
            const auto expected = static_cast<size_t> (1199 + std::floor (reverb.lineLength[0]));
            EXPECT_EQ (firstNonZero (run.left), expected);
            EXPECT_EQ (firstNonZero (run.right), expected);
            // The Hadamard mix spreads line 0 evenly over all eight lines.
            EXPECT_EQ (run.left[expected], run.right[expected]);
            EXPECT_GT (run.left[expected], 0.0f);
        }
    }

    TEST (DelayReverb, RightImpulseMirrorsTheLeft)
    {
        DelayReverb reverb;
        reverb.prepare (48000.0f);
        reverb.setSize (0.7f);
        float l = 0.0f, r = 0.0f;
        size_t firstLeft = 0, firstRight = 0;
        for (size_t i = 0; i < 6000; ++i)
        {
            reverb.process (0.0f, i == 0 ? 1.0f : 0.0f, l, r);
            if (firstLeft == 0 && l != 0.0f)
                firstLeft = i;
            if (firstRight == 0 && r != 0.0f)
                firstRight = i;
        }
        // The right input enters the odd lines; line 1 is the shortest of them.
        const auto expected = static_cast<size_t> (1199 + std::floor (reverb.lineLength[1]));
        EXPECT_EQ (firstLeft, expected);
        EXPECT_EQ (firstRight, expected);
    }

    TEST (DelayReverb, LargestTailDecaysAndStaysFiniteOverTwentySeconds)
    {
        constexpr int rate = 48000;
        DelayReverb reverb;
        reverb.prepare (static_cast<float> (rate));
        const auto run = leftImpulse (reverb, 1.0f, 20 * rate);

        std::vector<double> windowEnergy;
        for (size_t w = 0; w < 20; ++w)
        {
            double e = 0.0;
            for (size_t i = w * rate; i < (w + 1) * rate; ++i)
            {
                ASSERT_TRUE (std::isfinite (run.left[i]) && std::isfinite (run.right[i])) << i;
                e +=
                    static_cast<double> (run.left[i]) * run.left[i] + static_cast<double> (run.right[i]) * run.right[i];
            }
            windowEnergy.push_back (e);
        }

        EXPECT_GT (windowEnergy[0], 0.0);
        for (size_t w = 1; w < windowEnergy.size(); ++w)
            EXPECT_LT (windowEnergy[w], windowEnergy[w - 1]) << "second " << w;
        // 13.5 s to fall 60 dB: after 18 more seconds the energy is far below a millionth.
        EXPECT_LT (windowEnergy[19], windowEnergy[1] * 1e-6);
    }

    TEST (DelayReverb, ClearSilencesTheLines)
    {
        DelayReverb reverb;
        reverb.prepare (48000.0f);
        leftImpulse (reverb, 1.0f, 20000);
        reverb.clear();
        for (const auto& line : reverb.lines)
            for (const float x : line.buffer)
                ASSERT_EQ (x, 0.0f);
        for (const float x : reverb.inputLeft.buffer)
            ASSERT_EQ (x, 0.0f);

        // Only the damping filters' last states remain, and they die within a few samples.
        float l = 0.0f, r = 0.0f;
        for (int i = 0; i < 200; ++i)
            reverb.process (0.0f, 0.0f, l, r);
        EXPECT_LT (std::abs (l) + std::abs (r), 1e-20f);
    }

    TEST (DelayReverb, ResizingRetunesWithoutClearing)
    {
        DelayReverb reverb;
        reverb.prepare (48000.0f);
        leftImpulse (reverb, 0.2f, 5000);
        reverb.setSize (0.9f);
        float l = 0.0f, r = 0.0f;
        reverb.process (0.0f, 0.0f, l, r);
        EXPECT_NE (l, 0.0f); // the network still rings
    }
} // namespace
} // namespace morvane
