#include "engine/voice/StingSlot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace morvane
{
namespace
{
    void fillSlot (StingSlot& slot, int note, float velocity, int type) { slot.start (note, velocity, type); }

    struct Stereo
    {
        std::vector<float> left, right;
    };

    // Renders into buffers that start at `marker`, in ranges of `rangeLength` samples.
    Stereo renderSlot (StingSlot& slot, size_t numSamples, float level, size_t rangeLength, float marker = 0.0f)
    {
        Stereo out{std::vector<float> (numSamples, marker), std::vector<float> (numSamples, marker)};
        for (size_t start = 0; start < numSamples; start += rangeLength)
        {
            const auto n = static_cast<int> (std::min (rangeLength, numSamples - start));
            if (slot.active)
                slot.render (out.left.data() + start, out.right.data() + start, n, level);
        }
        return out;
    }

    StingSlot preparedSlot (float sampleRate)
    {
        StingSlot slot;
        slot.sampleRate = sampleRate;
        return slot;
    }

    const char* const typeNames[] = {"Slam", "Shriek Stabs", "Sub Boom", "Metal Crash"};

    TEST (StingSlot, EachTypePlaysFourAndAHalfSecondsThenGoesIdle)
    {
        struct Case
        {
            float rate;
            size_t samples; // up to and including the first sample whose time exceeds 4.5 s
        };
        for (const auto& c : {Case{48000.0f, 216002}, Case{44100.0f, 198452}})
            for (int type = 0; type < 4; ++type)
            {
                SCOPED_TRACE (::testing::Message() << typeNames[type] << " at " << c.rate << " Hz");
                auto slot = preparedSlot (c.rate);
                fillSlot (slot, 96, 1.0f, type);

                // One sample short of the end the slot still plays.
                Stereo head{std::vector<float> (c.samples - 1, 0.0f), std::vector<float> (c.samples - 1, 0.0f)};
                slot.render (head.left.data(), head.right.data(), static_cast<int> (c.samples - 1), 0.8f);
                EXPECT_TRUE (slot.active);

                // The last sample renders, then the rest of the range is left untouched.
                constexpr float marker = 0.25f;
                std::vector<float> left (64, marker), right (64, marker);
                slot.render (left.data(), right.data(), 64, 0.8f);
                EXPECT_FALSE (slot.active);
                EXPECT_EQ (slot.elapsed, static_cast<float> (c.samples));
                for (size_t i = 1; i < left.size(); ++i)
                {
                    ASSERT_EQ (left[i], marker) << i;
                    ASSERT_EQ (right[i], marker) << i;
                }

                // It made sound while it played.
                double energy = 0.0;
                for (size_t i = 0; i < head.left.size(); ++i)
                    energy += static_cast<double> (head.left[i]) * head.left[i] +
                              static_cast<double> (head.right[i]) * head.right[i];
                EXPECT_GT (energy, 1.0);
            }
    }

    TEST (StingSlot, OutputNeverExceedsItsGain)
    {
        struct Case
        {
            int note;
            float velocity;
            float level;
            float rate;
        };
        const Case cases[] = {
            {84, 1.0f, 1.0f, 48000.0f},
            {96, 1.0f / 127.0f, 0.8f, 48000.0f},
            {127, 0.7f, 1.0f, 44100.0f},
            {110, 1.0f, 0.5f, 96000.0f},
        };
        for (const auto& c : cases)
            for (int type = 0; type < 4; ++type)
            {
                SCOPED_TRACE (::testing::Message()
                              << typeNames[type] << " note " << c.note << " at " << c.rate << " Hz");
                auto slot = preparedSlot (c.rate);
                fillSlot (slot, c.note, c.velocity, type);
                const auto out = renderSlot (slot, static_cast<size_t> (4.6f * c.rate), c.level, 512);
                const float bound = 1.05f * (c.velocity * 0.55f + 0.45f) * c.level;
                float peak = 0.0f;
                for (size_t i = 0; i < out.left.size(); ++i)
                {
                    ASSERT_TRUE (std::isfinite (out.left[i]) && std::isfinite (out.right[i])) << i;
                    peak = std::max ({peak, std::abs (out.left[i]), std::abs (out.right[i])});
                }
                EXPECT_LE (peak, bound);
                // Driven hard into the limiter, each type comes close to the bound.
                EXPECT_GT (peak, 0.5f * bound);
                EXPECT_FALSE (slot.active);
            }
    }

    TEST (StingSlot, LevelZeroIsSilentButStillEnds)
    {
        auto slot = preparedSlot (48000.0f);
        fillSlot (slot, 90, 1.0f, StingSlot::subBoom);
        const auto out = renderSlot (slot, 216002, 0.0f, 4096);
        EXPECT_FALSE (slot.active);
        for (size_t i = 0; i < out.left.size(); ++i)
            ASSERT_TRUE (out.left[i] == 0.0f && out.right[i] == 0.0f) << i;
    }

    TEST (StingSlot, SameNoteAndTypeSoundTheSameWhateverCameBefore)
    {
        for (int type = 0; type < 4; ++type)
        {
            SCOPED_TRACE (typeNames[type]);
            auto fresh = preparedSlot (48000.0f);
            fillSlot (fresh, 100, 1.0f, type);
            const auto first = renderSlot (fresh, 48000, 0.8f, 48000);

            // A slot cut off in the middle of another sting, then retriggered, rendered in
            // ranges that do not line up with the 16-sample retuning.
            auto reused = preparedSlot (48000.0f);
            fillSlot (reused, 87, 0.3f, (type + 1) % 4);
            renderSlot (reused, 3001, 0.8f, 3001);
            fillSlot (reused, 100, 1.0f, type);
            Stereo second{std::vector<float> (48000, 0.0f), std::vector<float> (48000, 0.0f)};
            size_t start = 0;
            for (size_t step = 1; start < second.left.size(); step = step * 3 % 97 + 1)
            {
                const auto n = std::min (step, second.left.size() - start);
                reused.render (second.left.data() + start, second.right.data() + start, static_cast<int> (n), 0.8f);
                start += n;
            }
            EXPECT_EQ (first.left, second.left);
            EXPECT_EQ (first.right, second.right);
        }
    }

    TEST (StingSlot, VelocityOnlyScalesTheSting)
    {
        auto loud = preparedSlot (48000.0f);
        auto soft = preparedSlot (48000.0f);
        fillSlot (loud, 96, 1.0f, StingSlot::slam);
        fillSlot (soft, 96, 1.0f / 127.0f, StingSlot::slam);
        const auto a = renderSlot (loud, 20000, 1.0f, 512);
        const auto b = renderSlot (soft, 20000, 1.0f, 512);
        // The lowest velocity plays at (0.55 / 127 + 0.45), about 0.454 of the full gain.
        const float ratio = 0.55f / 127.0f + 0.45f;
        for (size_t i = 0; i < a.left.size(); ++i)
        {
            ASSERT_NEAR (b.left[i], a.left[i] * ratio, 1e-6f) << i;
            ASSERT_NEAR (b.right[i], a.right[i] * ratio, 1e-6f) << i;
        }
    }

    TEST (StingSlot, PartialsAboveTheAliasLimitStaySilent)
    {
        // Note 127 at 44.1 kHz: base 3136 Hz, so a partial above 0.45 x 44100 Hz has a ratio over 12.66.
        auto slot = preparedSlot (44100.0f);
        fillSlot (slot, 127, 1.0f, StingSlot::metalCrash);
        EXPECT_NEAR (slot.frequency, 3135.96f, 0.01f);

        const float limit = 0.45f * slot.sampleRate;
        float before[StingSlot::numPartials];
        std::copy (std::begin (slot.partialPhase), std::end (slot.partialPhase), before);
        int skipped = 0;
        float l = 0.0f, r = 0.0f;
        slot.renderPartials (0.0f, 1.0f, l, r);
        for (int i = 0; i < StingSlot::numPartials; ++i)
        {
            SCOPED_TRACE (i);
            if (slot.frequency * 0.5f * slot.partialRatio[i] > limit)
            {
                EXPECT_EQ (slot.partialPhase[i], before[i]);
                ++skipped;
            }
            else
                EXPECT_NE (slot.partialPhase[i], before[i]);
        }
        // This note draws at least one partial above the limit, or the test shows nothing.
        ASSERT_GT (skipped, 0);
        ASSERT_LT (skipped, StingSlot::numPartials);

        // With every partial above the limit the bank is silent.
        for (auto& ratio : slot.partialRatio)
            ratio = 20.0f;
        slot.renderPartials (0.1f, 1.0f, l, r);
        EXPECT_EQ (l, 0.0f);
        EXPECT_EQ (r, 0.0f);
    }

    TEST (StingSlot, PartialBankPansAndDecays)
    {
        auto slot = preparedSlot (48000.0f);
        fillSlot (slot, 96, 1.0f, StingSlot::metalCrash);
        // One audible partial, fully right, at phase 0.25 after the step: sin = 1.
        for (int i = 0; i < StingSlot::numPartials; ++i)
            slot.partialRatio[i] = 1000.0f;
        slot.partialRatio[2] = 1.0f;
        slot.partialPan[2] = 1.0f;
        slot.partialDecay[2] = 0.5f;
        slot.partialPhase[2] = 0.25f - slot.frequency * 0.5f / slot.sampleRate;
        float l = 0.0f, r = 0.0f;
        slot.renderPartials (0.25f, 0.6f, l, r);
        EXPECT_EQ (l, 0.0f);
        // env e^(-2 x 0.25 / 0.5), divided by 1 + 0.35 x 2, times gain x 0.5.
        EXPECT_NEAR (r, std::exp (-1.0f) / 1.7f * 0.6f * 0.5f, 1e-5f);
    }

    TEST (StingSlot, PartialBankKeepsToItsDecayCurveForTheWholeSting)
    {
        // The bank steps its envelopes from the trigger on; at any time it must give what one
        // sample evaluated afresh at that time gives.
        for (const float rate : {44100.0f, 48000.0f, 96000.0f})
        {
            SCOPED_TRACE (rate);
            auto slot = preparedSlot (rate);
            fillSlot (slot, 84, 1.0f, StingSlot::metalCrash);
            std::vector<float> l (997), r (997);
            int rendered = 0;
            while (static_cast<float> (rendered) < 4.4f * rate)
            {
                slot.renderPartialBank (1.0f, 997, l.data(), r.data());
                rendered += 997;
                auto fresh = slot;
                float expectedL = 0.0f, expectedR = 0.0f;
                fresh.renderPartials (static_cast<float> (rendered) / rate, 1.0f, expectedL, expectedR);
                slot.renderPartialBank (1.0f, 1, l.data(), r.data());
                ++rendered;
                ASSERT_NEAR (l[0], expectedL, 1e-6f) << rendered;
                ASSERT_NEAR (r[0], expectedR, 1e-6f) << rendered;
            }
        }
    }

    TEST (StingSlot, ShriekStabsStartSilentAndRestartEachStab)
    {
        auto slot = preparedSlot (48000.0f);
        fillSlot (slot, 96, 1.0f, StingSlot::shriekStabs);
        const auto out = renderSlot (slot, 60000, 1.0f, 60000);
        // Every stab's envelope starts at 0: the first sample of the sting is silent.
        EXPECT_EQ (out.left[0], 0.0f);
        EXPECT_EQ (out.right[0], 0.0f);

        // Energy in the first 20 ms of each of the seven stabs, and just before the next one.
        auto energy = [&out] (double fromSeconds, double toSeconds)
        {
            double sum = 0.0;
            for (auto i = static_cast<size_t> (fromSeconds * 48000.0); i < static_cast<size_t> (toSeconds * 48000.0);
                 ++i)
                sum += static_cast<double> (out.left[i]) * out.left[i];
            return sum;
        };
        for (int a = 0; a < 7; ++a)
        {
            SCOPED_TRACE (a);
            const double start = 0.14 * a;
            EXPECT_GT (energy (start, start + 0.02), 2.0 * energy (start + 0.12, start + 0.14));
        }
        // After the seventh stab only the quieter tail sounds.
        EXPECT_GT (energy (0.84, 0.86), 2.0 * energy (1.0, 1.02));
    }
} // namespace
} // namespace morvane
