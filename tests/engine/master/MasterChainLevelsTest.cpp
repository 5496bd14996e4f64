/*
 * Checks the master chain's level formulas by rendering the engine twice per case: once with every
 * master effect neutral, and once with a single stage turned on. The two renders are then compared
 * sample by sample. renderTransparent builds a fresh engine for each render, so both runs start
 * from identical state and differ only in what the callback changes. expectUsable confirms the
 * neutral render lies where the clipper leaves samples untouched before any formula is checked.
 * The DC blocker test instead measures the blocker's frequency response directly through a
 * measuring helper.
 */
#include "engine/FilterMeasure.h"
#include "engine/SynthEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

// The master chain's stated levels, measured on the engine's own output. With the gate held open
// and the DC blocker passing everything, every stage but the one under test is exact unity for
// a quiet signal, so a stage's output can be compared with its input sample by sample.
namespace morvane
{
namespace
{
    constexpr double rate = 48000.0;
    constexpr int length = 9600;

    struct Stereo
    {
        std::vector<float> left, right;
    };

    // The callback runs after the neutral settings but before the gate and blockers are forced
    // open, so it can only alter parameters, never these overrides. Two notes at different
    // velocities give a non-trivial signal, and -1 means no host position.
    template <typename Change>
    Stereo renderTransparent (Change&& change)
    {
        auto engine = std::make_unique<SynthEngine>();
        engine->prepare (rate, 512);
        auto& p = engine->params;
        p.droneLevel = 0.5f;
        p.metalLevel = 0.2f;
        p.airLevel = 0.2f;
        p.attack = 0.005f;
        p.wrell = 0.0f;
        p.morvane = 0.0f;
        p.ringMix = 0.0f;
        p.wobble = 0.0f;
        p.gateDepth = 0.0f;
        p.distDrive = 0.0f;
        p.delayMix = 0.0f;
        p.reverbMix = 0.0f;
        p.outputDb = 0.0f;
        change (p);
        engine->gateSmoother.state = 1.0f;      // open from the first sample
        engine->dcBlockLeft.coefficient = 1.0f; // holds 0, so x - 0 passes
        engine->dcBlockRight.coefficient = 1.0f;

        engine->noteOn (48, 0.7f);
        engine->noteOn (55, 0.5f);
        Stereo out{std::vector<float> (length), std::vector<float> (length)};
        // 9600 samples is 18 full 512-sample ranges plus a final one of 384, which std::min trims.
        for (int start = 0; start < length; start += 512)
            engine->renderEngine (out.left.data() + start, out.right.data() + start, std::min (512, length - start),
                                  120.0, -1.0);
        return out;
    }

    float peak (const std::vector<float>& x)
    {
        float m = 0.0f;
        for (const float v : x)
            m = std::max (m, std::fabs (v));
        return m;
    }

    // Stays below the soft clipper's knee and is loud enough to measure.
    void expectUsable (const Stereo& dry)
    {
        // Only the left channel is checked for loudness; the right is only bounded.
        ASSERT_GT (peak (dry.left), 0.05f);
        ASSERT_LT (peak (dry.left), 0.7f);
        ASSERT_LT (peak (dry.right), 0.7f);
    }

    // expected receives the sample index, the channel (0 left, 1 right) and the dry sample, and
    // returns the wet value the stage should give; any difference above 1e-6 absolute is reported.
    template <typename Expected>
    void expectEverySample (const Stereo& dry, const Stereo& wet, Expected&& expected, const char* what)
    {
        int failures = 0;
        // The failure limit is tested once per sample, so a sample failing on both channels can
        // raise the count to four before the scan stops.
        for (size_t i = 0; i < dry.left.size() && failures < 3; ++i)
            for (int channel = 0; channel < 2; ++channel)
            {
                const float in = channel == 0 ? dry.left[i] : dry.right[i];
                const float out = channel == 0 ? wet.left[i] : wet.right[i];
                const float want = expected (i, channel, in);
                if (std::fabs (out - want) > 1e-6f)
                {
                    ++failures;
                    ADD_FAILURE() << what << ": " << (channel == 0 ? "left" : "right") << " sample " << i << " is "
                                  << out << ", expected " << want << " from input " << in;
                }
            }
    }

    TEST (MasterChainLevels, FullRingMixOutputsOnePointFourTimesTheCarrierTimesTheSignal)
    {
        const auto dry = renderTransparent ([] (ParameterSnapshot&) {});
        expectUsable (dry);
        const auto ringed = renderTransparent (
            [] (ParameterSnapshot& p)
            {
                p.ringMix = 1.0f;
                p.ringFreq = 150.0f;
            });
        // The phase is stepped before the sine is taken, so sample 0 already holds
        // sin(2π·150/48000) rather than 0; the expected values assume the ring oscillator starts
        // one step in.
        std::vector<float> carrier (length);
        float phase = 0.0f;
        for (auto& s : carrier)
        {
            phase += 150.0f / 48000.0f;
            if (phase >= 1.0f)
                phase -= 1.0f;
            s = std::sin (2.0f * static_cast<float> (M_PI) * phase);
        }
        // At full mix none of the plain signal remains: for example, input 0.3 at carrier 0.5 must
        // give 1.4 × 0.5 × 0.3 = 0.21.
        expectEverySample (
            dry, ringed, [&] (size_t i, int, float in) { return 1.4f * carrier[i] * in; }, "ring 1");
    }

    TEST (MasterChainLevels, OutputGainIsInDecibels)
    {
        const auto dry = renderTransparent ([] (ParameterSnapshot&) {});
        expectUsable (dry);
        // Each pair is a gain in dB and its linear factor 10^(dB/20): -6 dB gives 0.501187, -20
        // gives 0.1 and -60 gives 0.001.
        for (const auto& c : {std::pair{-6.0f, 0.501187f}, std::pair{-20.0f, 0.1f}, std::pair{-60.0f, 0.001f}})
        {
            SCOPED_TRACE (c.first);
            const auto quieter = renderTransparent ([&] (ParameterSnapshot& p) { p.outputDb = c.first; });
            expectEverySample (
                dry, quieter, [&] (size_t, int, float in) { return in * c.second; }, "output gain");
        }
    }

    TEST (MasterChainLevels, ReverbMixScalesWetByOnePointTwoAndDryByOneMinusHalfTheMix)
    {
        const auto dry = renderTransparent ([] (ParameterSnapshot&) {});
        expectUsable (dry);
        for (const float mix : {1.0f, 0.5f})
        {
            SCOPED_TRACE (mix);
            const auto wet = renderTransparent (
                [mix] (ParameterSnapshot& p)
                {
                    p.reverbMix = mix;
                    p.reverbSize = 0.4f;
                });

            // The same network on its own, fed with what enters the reverb stage.
            DelayReverb reverb;
            reverb.prepare (static_cast<float> (rate));
            reverb.setSize (0.4f);
            Stereo tail{std::vector<float> (length), std::vector<float> (length)};
            for (size_t i = 0; i < dry.left.size(); ++i)
                reverb.process (dry.left[i], dry.right[i], tail.left[i], tail.right[i]);
            // Guards against a silent tail, which would let the formula pass on the dry term
            // alone.
            ASSERT_GT (peak (tail.left), 0.01f);

            // At mix 1 the output is 1.2 × tail + 0.5 × input; at mix 0.5 it is 0.6 × tail + 0.75
            // × input, so the dry path is never fully removed.
            expectEverySample (
                dry, wet,
                [&] (size_t i, int channel, float in)
                { return (channel == 0 ? tail.left[i] : tail.right[i]) * 1.2f * mix + (1.0f - 0.5f * mix) * in; },
                "reverb");
        }
    }

    TEST (MasterChainLevels, DcBlockerCutsAtTwelveHertz)
    {
        for (const double r : {48000.0, 44100.0, 96000.0})
        {
            SCOPED_TRACE (r);
            auto engine = std::make_unique<SynthEngine>();
            engine->prepare (r, 512);
            for (const auto* blocker : {&engine->dcBlockLeft, &engine->dcBlockRight})
            {
                // At 12 Hz the gain must be sqrt(0.5), the -3 dB point. A decade below, 1.2 Hz
                // gives 0.1/sqrt(1.01) ≈ 0.0995, as a first-order high-pass does, and a decade
                // above is within 1% of unity. Three rates are checked so the coefficient must
                // follow the sample rate.
                EXPECT_NEAR (test::highPassGain (*blocker, 12.0, r), std::sqrt (0.5), 0.002);
                EXPECT_NEAR (test::highPassGain (*blocker, 1.2, r), 0.0995, 0.002);
                EXPECT_GT (test::highPassGain (*blocker, 120.0, r), 0.99);
            }
        }
    }
} // namespace
} // namespace morvane
