#include "engine/master/Distortion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace morvane
{
namespace
{
    // A freshly built unit has a tone coefficient of 0 and the first sample never drops
    // out, so with mix 1 the first output is the shaped value itself.
    float shapeOnce (int type, float drive, float x)
    {
        Distortion unit;
        return unit.process (x, drive, type, 1.0f);
    }

    struct ShapeCase
    {
        int type;
        float drive;
        float x;
        double expected; // worked out from the character's curve in double precision
    };

    TEST (Distortion, CharactersFollowTheirCurves)
    {
        const ShapeCase cases[] = {
            // Tube: the offset leaves a tiny positive value for silence.
            {Distortion::tube, 0.002f, 0.0f, 1.858064885416598e-05},
            {Distortion::tube, 0.1f, 0.2f, 0.20335079235682324},
            {Distortion::tube, 0.5f, -0.3f, -0.5918015862528896},
            {Distortion::tube, 1.0f, 0.05f, 0.2321813740677599},
            {Distortion::tube, 1.0f, -0.8f, -0.38903124999999994},
            // Tape
            {Distortion::tape, 0.002f, 0.0f, 0.0},
            {Distortion::tape, 0.1f, 0.2f, 0.16460216493694896},
            {Distortion::tape, 0.5f, -0.3f, -0.34591194968553457},
            {Distortion::tape, 1.0f, -0.8f, -0.36087369420702753},
            // Fuzz: clamped peaks are asymmetric, (0.45d + 0.7) / (3d + 1) against (0.45d - 0.7) / (3d + 1).
            {Distortion::fuzz, 0.1f, 0.2f, 0.33238461538461533},
            {Distortion::fuzz, 0.5f, -0.3f, -0.19},
            {Distortion::fuzz, 1.0f, 0.05f, 0.2875},
            {Distortion::fuzz, 1.0f, -0.8f, -0.0625},
            {Distortion::fuzz, 0.3f, 0.02f, 0.0887736842105263},
            // Wavefold: large drive folds a loud input back towards zero.
            {Distortion::wavefold, 0.1f, 0.2f, 0.5476387129601923},
            {Distortion::wavefold, 0.5f, -0.3f, 0.2612410596953238},
            {Distortion::wavefold, 1.0f, 0.05f, 0.26396588193252385},
            {Distortion::wavefold, 1.0f, -0.8f, -1.259384606431326e-05},
            // Blown Speaker: positive side limited at 0.55, negative side follows tanh to -1.
            {Distortion::blownSpeaker, 0.1f, 0.2f, 0.3470266067764255},
            {Distortion::blownSpeaker, 0.5f, -0.3f, -0.5262986430852733},
            {Distortion::blownSpeaker, 1.0f, 0.05f, 0.19642857142857145},
            {Distortion::blownSpeaker, 1.0f, -0.8f, -0.35714285714285715},
            {Distortion::blownSpeaker, 0.3f, 0.02f, 0.09763081487102254},
            // Unknown indexes behave as Blown Speaker.
            {9, 1.0f, -0.8f, -0.35714285714285715},
            {-1, 0.1f, 0.2f, 0.3470266067764255},
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (::testing::Message() << "type " << c.type << " drive " << c.drive << " x " << c.x);
            EXPECT_NEAR (shapeOnce (c.type, c.drive, c.x), c.expected, 2e-6);
        }
    }

    TEST (Distortion, BitcrushHoldsFortyOneSamplesAtFullDriveAndQuantisesToHalves)
    {
        Distortion unit;
        std::vector<float> out;

        // 40 loud samples: the held value is still the cleared 0, the level follows the peak.
        for (int i = 0; i < 40; ++i)
            out.push_back (unit.process (1.0f, 1.0f, Distortion::bitcrush, 1.0f));
        // The 41st call takes 0.3: at q = 2 and a level of about 1 it quantises to 0.5 of the level.
        for (int i = 0; i < 41; ++i)
            out.push_back (unit.process (0.3f, 1.0f, Distortion::bitcrush, 1.0f));
        // The 82nd call takes a new sample.
        out.push_back (unit.process (-0.9f, 1.0f, Distortion::bitcrush, 1.0f));

        for (int i = 0; i < 40; ++i)
            EXPECT_EQ (out[static_cast<size_t> (i)], 0.0f) << i;

        // Level: 1.00001 while the input is 1, then decaying by 0.9997 per sample (+0.00001).
        double level = 1.00001;
        for (size_t i = 40; i < 81; ++i)
        {
            level = std::max (level * 0.9997, 0.3) + 0.00001;
            EXPECT_NEAR (out[i], 0.5 * level, 1e-5) << i;
        }
        level = std::max (level * 0.9997, 0.9) + 0.00001;
        // -0.9 / level * 2 = -1.8..., rounded to -2.
        EXPECT_NEAR (out[81], -level, 1e-5);
    }

    TEST (Distortion, BitcrushAtSmallDriveIsNearlyTransparent)
    {
        Distortion unit;
        for (int i = 0; i < 200; ++i)
        {
            const float x = 0.6f * std::sin (0.05f * static_cast<float> (i));
            // About 14 bits over a level near the peak: every sample is taken.
            EXPECT_NEAR (unit.process (x, 0.002f, Distortion::bitcrush, 1.0f), x, 3e-5) << i;
        }
    }

    struct DropoutRun
    {
        std::vector<float> out;
        std::vector<bool> attenuated;
    };

    // A loud constant keeps the shaped value at the 0.55 limit, so any lower output is a dropout.
    DropoutRun runBlownSpeaker (Distortion& unit, int numSamples)
    {
        DropoutRun run;
        const float normal = 0.55f / 2.8f;
        for (int i = 0; i < numSamples; ++i)
        {
            const float y = unit.process (1.0f, 1.0f, Distortion::blownSpeaker, 1.0f);
            run.out.push_back (y);
            run.attenuated.push_back (y < 0.5f * normal);
        }
        return run;
    }

    // Replays the documented draws: one per sample outside a dropout, a second one to size it.
    std::vector<bool> expectedDropouts (uint32_t seed, int numSamples)
    {
        Xorshift32 rng;
        rng.seed (seed);
        std::vector<bool> attenuated;
        int remaining = 0;
        for (int i = 0; i < numSamples; ++i)
        {
            if (remaining > 0)
            {
                attenuated.push_back (true);
                --remaining;
                continue;
            }
            attenuated.push_back (false);
            if (0.55f * 0.004f * 4.0f > rng.nextFloat())
                remaining = 20 + static_cast<int> (300.0f * rng.nextFloat());
        }
        return attenuated;
    }

    size_t firstDropout (const std::vector<bool>& attenuated)
    {
        for (size_t i = 0; i < attenuated.size(); ++i)
            if (attenuated[i])
                return i;
        return attenuated.size();
    }

    TEST (Distortion, BlownSpeakerDropoutsDifferLeftAndRight)
    {
        constexpr int n = 48000;
        Distortion left, right;
        left.prepare (48000.0f, 91);
        right.prepare (48000.0f, 913);

        const auto runLeft = runBlownSpeaker (left, n);
        const auto runRight = runBlownSpeaker (right, n);

        EXPECT_EQ (runLeft.attenuated, expectedDropouts (91, n));
        EXPECT_EQ (runRight.attenuated, expectedDropouts (913, n));
        EXPECT_LT (firstDropout (runLeft.attenuated), static_cast<size_t> (n));
        EXPECT_LT (firstDropout (runRight.attenuated), static_cast<size_t> (n));
        EXPECT_NE (firstDropout (runLeft.attenuated), firstDropout (runRight.attenuated));

        // Dropped samples sit at 0.08 of the level, and every dropout lasts 20 to 319 samples.
        for (const auto* run : {&runLeft, &runRight})
        {
            size_t length = 0;
            for (size_t i = 0; i < run->out.size(); ++i)
            {
                if (run->attenuated[i])
                {
                    EXPECT_FLOAT_EQ (run->out[i], 0.55f * 0.08f / 2.8f);
                    ++length;
                }
                else
                {
                    EXPECT_FLOAT_EQ (run->out[i], 0.55f / 2.8f);
                    if (length > 0 && i + 1 < run->out.size())
                    {
                        EXPECT_GE (length, 20u);
                        EXPECT_LE (length, 319u);
                    }
                    length = 0;
                }
            }
        }
    }

    TEST (Distortion, PrepareRestartsTheSameDropouts)
    {
        Distortion unit;
        unit.prepare (48000.0f, 91);
        const auto first = runBlownSpeaker (unit, 20000);
        // Leave the unit mid-way through its state, then prepare again.
        unit.process (0.4f, 1.0f, Distortion::bitcrush, 1.0f);
        unit.prepare (48000.0f, 91);
        const auto second = runBlownSpeaker (unit, 20000);
        EXPECT_EQ (first.attenuated, second.attenuated);
        EXPECT_EQ (unit.holdCounter, 0);
    }

    TEST (Distortion, PrepareClearsHoldAndDropoutStateOnly)
    {
        Distortion unit;
        for (int i = 0; i < 5; ++i)
            unit.process (0.7f, 1.0f, Distortion::bitcrush, 1.0f);
        unit.dropoutCounter = 12;
        unit.heldSample = 0.25f;
        unit.setTone (0.5f);
        const float level = unit.crushLevel;
        const float tone = unit.toneState;
        const float coefficient = unit.toneCoefficient;

        unit.prepare (44100.0f, 913);
        EXPECT_EQ (unit.sampleRate, 44100.0f);
        EXPECT_EQ (unit.heldSample, 0.0f);
        EXPECT_EQ (unit.holdCounter, 0);
        EXPECT_EQ (unit.dropoutCounter, 0);
        EXPECT_EQ (unit.random.state, 913u);
        EXPECT_EQ (unit.crushLevel, level);
        EXPECT_EQ (unit.toneState, tone);
        EXPECT_EQ (unit.toneCoefficient, coefficient);

        unit.prepare (44100.0f, 0); // a zero seed would freeze the generator
        EXPECT_EQ (unit.random.state, 1u);
    }

    TEST (Distortion, MixZeroPassesTheInputExactlyButRunsTheUnit)
    {
        for (int type = 0; type <= 5; ++type)
        {
            SCOPED_TRACE (type);
            Distortion unit;
            unit.prepare (48000.0f, 91);
            unit.setTone (0.3f);
            for (int i = 0; i < 4000; ++i)
            {
                const float x = 0.9f * std::sin (0.013f * static_cast<float> (i) * static_cast<float> (type + 1));
                EXPECT_EQ (unit.process (x, 1.0f, type, 0.0f), x) << i;
            }
            EXPECT_NE (unit.toneState, 0.0f);
            if (type == Distortion::blownSpeaker)
            {
                EXPECT_NE (unit.random.state, 91u);
            }
        }
    }

    TEST (Distortion, ToneRunsFrom700HzTo16800Hz)
    {
        Distortion unit;
        unit.prepare (48000.0f, 91);
        unit.setTone (0.0f);
        EXPECT_NEAR (unit.toneCoefficient, 0.9124428864011084, 1e-6);
        unit.setTone (1.0f);
        EXPECT_NEAR (unit.toneCoefficient, 0.11090127836419524, 1e-6);
        unit.prepare (44100.0f, 91);
        unit.setTone (0.5f);
        EXPECT_NEAR (unit.toneCoefficient, 0.6134905542223817, 1e-6);

        // The lowpass sits after the shaper: the first output is (1 - c) of the shaped value.
        const float c = unit.toneCoefficient;
        const float shaped = shapeOnce (Distortion::tape, 0.5f, 0.4f);
        EXPECT_NEAR (unit.process (0.4f, 0.5f, Distortion::tape, 1.0f), (1.0f - c) * shaped, 1e-7);
        // Half-way mix blends dry and filtered.
        Distortion half;
        EXPECT_NEAR (half.process (0.4f, 0.5f, Distortion::tape, 0.5f), 0.5f * (0.4f + shaped), 1e-7);
    }
} // namespace
} // namespace morvane
