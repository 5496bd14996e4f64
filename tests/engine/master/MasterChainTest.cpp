/*
 * Exercises SynthEngine's master chain through its render entry point and two free functions,
 * softClip and gateStepAt. Most tests build a fresh engine prepared at 48 kHz, set fields on its
 * params directly, start notes and call render. render splits the request into ranges and passes
 * -1 as the host position, so the engine runs its own beat clock. Results are judged by exact
 * equality between two renders that should match, or by peaks over a slice of the output. Several
 * tests also read engine fields (scratch buffers, random state, filter states) to check what a
 * render left behind.
 */
#include "engine/master/MasterChain.h"
#include "engine/SynthEngine.h"
#include "support/EngineSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace morvane
{
namespace
{
    struct Stereo
    {
        std::vector<float> left, right;
    };

    // blockSize only goes to prepare; render may still ask for longer ranges, which the
    // buffer-growth test relies on.
    std::unique_ptr<SynthEngine> preparedEngine (int blockSize = 512)
    {
        auto engine = std::make_unique<SynthEngine>();
        engine->prepare (48000.0, blockSize);
        return engine;
    }

    // Renders n samples in ranges of at most chunk samples, without a host position.
    Stereo render (SynthEngine& engine, int n, double bpm = 120.0, int chunk = 512)
    {
        Stereo out{std::vector<float> (static_cast<size_t> (n)), std::vector<float> (static_cast<size_t> (n))};
        // The last range is the remainder: n = 500 with chunk 97 gives five ranges of 97 and one
        // of 15.
        for (int start = 0; start < n; start += chunk)
        {
            const int length = std::min (chunk, n - start);
            engine.renderEngine (out.left.data() + start, out.right.data() + start, length, bpm, -1.0);
        }
        return out;
    }

    // from lets a test measure only the later part of a render, such as the last 960 samples, 20
    // ms at 48 kHz.
    float peak (const std::vector<float>& x, size_t from = 0)
    {
        float p = 0.0f;
        for (size_t i = from; i < x.size(); ++i)
            p = std::max (p, std::fabs (x[i]));
        return p;
    }

    // The voice heard straight: no tails, no modulation of the delay time.
    void dryVoice (ParameterSnapshot& p)
    {
        // A 1 ms attack brings the voice in almost at once, so onsets and peaks appear early in
        // short renders.
        p.attack = 0.001f;
        p.reverbMix = 0.0f;
        p.delayMix = 0.0f;
        p.wobble = 0.0f;
        p.wrell = 0.0f;
    }

    TEST (SoftClip, PassesUpTo0_7ThenBendsIntoTheCeiling)
    {
        struct Case
        {
            float in;
            float out;
            float tolerance;
        };
        // Inputs up to ±0.7 must come out exact, with zero tolerance. Beyond that the curve bends,
        // 1.0 giving 0.9212. Large, huge and +infinity inputs must land exactly on the 0.98
        // ceiling.
        const Case cases[] = {
            {0.0f, 0.0f, 0.0f},       {0.5f, 0.5f, 0.0f},
            {0.7f, 0.7f, 0.0f},       {-0.7f, -0.7f, 0.0f},
            {1.0f, 0.9212f, 0.0001f}, {-1.0f, -0.9212f, 0.0001f},
            {10.0f, 0.98f, 0.0f},     {-10.0f, -0.98f, 0.0f},
            {1.0e30f, 0.98f, 0.0f},   {std::numeric_limits<float>::infinity(), 0.98f, 0.0f},
        };
        for (const auto& c : cases)
            EXPECT_NEAR (softClip (c.in), c.out, c.tolerance) << "input " << c.in;

        // Sweeping 0 to 20 in steps of 0.001 checks that the curve never falls and never exceeds
        // the ceiling; only the positive side is swept.
        float previous = 0.0f;
        for (float x = 0.0f; x < 20.0f; x += 0.001f)
        {
            const float y = softClip (x);
            EXPECT_LE (y, 0.98f);
            EXPECT_GE (y, previous) << "the curve rises at " << x;
            previous = y;
        }
    }

    TEST (GateStep, CountsStepsOfTheRateAndWrapsAt16)
    {
        struct Case
        {
            double position;
            double stepBeats;
            int step;
        };
        // The step is the whole number of stepBeats in position, wrapped at 16. For example, 3.99
        // / 0.25 = 15.96 gives 15, while 4.0 gives 16 and wraps to 0. At a sixth of a beat, 1.0
        // gives 6, and the pair around 8/3 checks the wrap at exactly 16 sixths. NaN and infinity
        // both give step 0.
        const Case cases[] = {
            {0.0, 0.25, 0},
            {0.2499, 0.25, 0},
            {0.25, 0.25, 1},
            {3.99, 0.25, 15},
            {4.0, 0.25, 0},
            {1.0, 1.0 / 6.0, 6},
            {8.0 / 3.0 - 1e-9, 1.0 / 6.0, 15},
            {8.0 / 3.0 + 1e-9, 1.0 / 6.0, 0},
            {7.9, 0.5, 15},
            {1.0e17 + 0.5, 0.5, 0},
            {std::nan (""), 0.25, 0},
            {std::numeric_limits<double>::infinity(), 0.25, 0},
        };
        for (const auto& c : cases)
            EXPECT_EQ (gateStepAt (c.position, c.stepBeats), c.step) << c.position << " / " << c.stepBeats;
    }

    TEST (MasterChain, FullGateDepthWithEveryStepOffDecaysToSilence)
    {
        // The second half of this first render must already be audible, so any later silence can
        // be put down to the gate and not to the voice's onset.
        auto engine = preparedEngine();
        dryVoice (engine->params);
        engine->noteOn (48, 1.0f);
        const auto open = render (*engine, 9600);
        ASSERT_GT (peak (open.left, 4800), 0.01f);

        // The changes apply to the running engine while the note is still held, so any fade comes
        // from the gate alone.
        engine->params.gateDepth = 1.0f;
        std::fill (std::begin (engine->params.gateSteps), std::end (engine->params.gateSteps), false);
        const auto closed = render (*engine, 14400);
        // A smooth fade, not a cut: the first samples still carry sound.
        EXPECT_GT (peak (closed.left, 0), 0.001f);
        // Of the 14400-sample gated render, the last 960 samples must stay under 1e-4 on both
        // channels.
        const auto tail = closed.left.size() - 960;
        EXPECT_LT (peak (closed.left, tail), 1e-4f);
        EXPECT_LT (peak (closed.right, tail), 1e-4f);

        // Depth 0 leaves the same closed steps open.
        auto ungated = preparedEngine();
        dryVoice (ungated->params);
        std::fill (std::begin (ungated->params.gateSteps), std::end (ungated->params.gateSteps), false);
        ungated->noteOn (48, 1.0f);
        // 24000 samples reaches past the point where the gated engine had faded, so a last-960
        // peak above 0.01 shows that closed steps alone do not silence the voice.
        const auto loud = render (*ungated, 24000);
        EXPECT_GT (peak (loud.left, 24000 - 960), 0.01f);
    }

    TEST (MasterChain, StingsBypassTheGate)
    {
        // Full depth with every step off, the same setting that silences the voice in the test
        // above.
        auto closedGate = [] (SynthEngine& e)
        {
            e.params.gateDepth = 1.0f;
            std::fill (std::begin (e.params.gateSteps), std::end (e.params.gateSteps), false);
        };

        auto voiceOnly = preparedEngine();
        closedGate (*voiceOnly);
        voiceOnly->noteOn (60, 1.0f);
        const auto voice = render (*voiceOnly, 4800);
        // Exactly zero over all 4800 samples for note 60, while note 96 is heard on both sides;
        // the test relies on 96 being routed around the gate as a sting and 60 through it.
        EXPECT_EQ (peak (voice.left), 0.0f);
        EXPECT_EQ (peak (voice.right), 0.0f);

        auto stingOnly = preparedEngine();
        closedGate (*stingOnly);
        stingOnly->noteOn (96, 1.0f);
        const auto sting = render (*stingOnly, 4800);
        EXPECT_GT (peak (sting.left), 0.05f);
        EXPECT_GT (peak (sting.right), 0.05f);
    }

    // A gate pattern and a long echo make the timing audible.
    Stereo renderAtTempo (double bpm)
    {
        auto engine = preparedEngine();
        engine->params.attack = 0.001f;
        engine->params.gateDepth = 1.0f;
        engine->params.gateRate = 0;
        engine->params.delayMix = 0.6f;
        // delayTime 3 is the setting the echo test below calls "1/16"; together with the gate
        // pattern it makes the output depend on the tempo passed in.
        engine->params.delayTime = 3;
        engine->noteOn (55, 1.0f);
        engine->noteOn (96, 1.0f);
        return render (*engine, 24000, bpm);
    }

    TEST (MasterChain, TempoOutsideTheOpenRange20To400RunsAt120)
    {
        const auto reference = renderAtTempo (120.0);
        // 20 and 400 themselves lie outside the range, as do 0, negatives, NaN and infinity; each
        // must give output bit-identical to 120 BPM.
        for (const double bpm :
             {20.0, 400.0, 10.0, 1000.0, 0.0, -90.0, std::nan (""), std::numeric_limits<double>::infinity()})
        {
            const auto got = renderAtTempo (bpm);
            EXPECT_TRUE (got.left == reference.left && got.right == reference.right) << "bpm " << bpm;
        }
        // Values just inside the range must change the output, so the fallback is not simply
        // applied to every tempo.
        for (const double bpm : {20.5, 90.0, 399.0})
            EXPECT_FALSE (renderAtTempo (bpm).left == reference.left) << "bpm " << bpm << " is a tempo of its own";
    }

    TEST (MasterChain, WithoutFeedbackTheEchoComesBackOnceOnTheLeftAfterOneDelay)
    {
        // "1/16" at 250 BPM is a whole number of samples at these rates: at 1 kHz fewer than the
        // chain renders at once, at 48 kHz more.
        for (const double rate : {1000.0, 48000.0})
        {
            SCOPED_TRACE (rate);
            // A sixteenth is a quarter beat, 0.25 × 60 / 250 = 0.06 s. That is 60 samples at 1
            // kHz, below the 97-sample range, and 2880 at 48 kHz, above it.
            const auto delay = static_cast<size_t> (0.25 * 60.0 / 250.0 * rate);
            auto renderWithMix = [rate] (float mix)
            {
                auto engine = std::make_unique<SynthEngine>();
                engine->prepare (rate, 512);
                dryVoice (engine->params);
                engine->params.delayTime = 3;
                engine->params.delayFeedback = 0.0f;
                engine->params.delayMix = mix;
                engine->noteOn (60, 0.5f);
                return render (*engine, static_cast<int> (rate * 0.5), 250.0, 97);
            };
            const auto dry = renderWithMix (0.0f);
            const auto echoed = renderWithMix (1.0f);
            // Returns the index of the first sample where a and b differ, or the length if none
            // does; against silence this is the voice's onset.
            auto firstSound = [] (const std::vector<float>& a, const std::vector<float>& b)
            {
                size_t i = 0;
                while (i < a.size() && a[i] == b[i])
                    ++i;
                return i;
            };
            const std::vector<float> silence (dry.left.size(), 0.0f);
            const auto onset = firstSound (dry.left, silence);
            // The echo must fall inside the render, or the check below would compare nothing.
            ASSERT_LT (onset + delay, dry.left.size());
            // The first difference lands exactly one delay after the onset, and only on the left:
            // the right channel stays identical to the dry render.
            EXPECT_EQ (firstSound (echoed.left, dry.left), onset + delay);
            EXPECT_EQ (echoed.right, dry.right);
        }
    }

    TEST (MasterChain, BeatPositionFollowsTheHostOrRunsOnItsOwn)
    {
        auto engine = preparedEngine();
        std::vector<float> l (480), r (480);

        engine->renderEngine (l.data(), r.data(), 480, 90.0, -1.0);
        // Without a host position the clock advances by samples × bpm / 60 / rate: 480 × 90 / 60 /
        // 48000 = 0.015 beats.
        EXPECT_NEAR (engine->beatPosition, 480 * 90.0 / 60.0 / 48000.0, 1e-12);

        engine->renderEngine (l.data(), r.data(), 480, 90.0, 16.0);
        // A host position replaces the clock before the range is counted, so 16 becomes 16.015.
        EXPECT_NEAR (engine->beatPosition, 16.0 + 0.015, 1e-12);

        // Without a position it runs on from where the host left it, at the checked tempo.
        engine->renderEngine (l.data(), r.data(), 480, 10.0, -1.0);
        // 10 BPM is out of range, so the range counts at 120: 480 × 120 / 60 / 48000 = 0.02 beats.
        EXPECT_NEAR (engine->beatPosition, 16.015 + 0.02, 1e-12);

        // An empty range takes the start position and writes nothing.
        float sentinel[2] = {0.5f, 0.5f};
        engine->renderEngine (sentinel, sentinel + 1, 0, 120.0, 8.0);
        EXPECT_EQ (engine->beatPosition, 8.0);
        EXPECT_EQ (sentinel[0], 0.5f);
        EXPECT_EQ (sentinel[1], 0.5f);
        // With neither samples nor a position, the clock stays at 8.
        engine->renderEngine (sentinel, sentinel + 1, 0, 120.0, -1.0);
        EXPECT_EQ (engine->beatPosition, 8.0);
    }

    TEST (MasterChain, ARangeLongerThanThePreparedBlockGrowsTheStingBuffers)
    {
        // Prepared for 64 samples but asked for 2000 at once, the small engine must enlarge its
        // scratch buffers and still match an engine prepared for 2048 exactly.
        auto small = preparedEngine (64);
        auto large = preparedEngine (2048);
        for (auto* e : {small.get(), large.get()})
        {
            e->noteOn (100, 1.0f);
            e->noteOn (60, 1.0f);
        }
        const auto grown = render (*small, 2000, 120.0, 2000);
        const auto reference = render (*large, 2000, 120.0, 2000);
        EXPECT_GE (small->scratchLeft.size(), 2000u);
        EXPECT_GE (small->scratchRight.size(), 2000u);
        EXPECT_GT (peak (grown.left), 0.01f);
        EXPECT_TRUE (grown.left == reference.left && grown.right == reference.right);
    }

    TEST (MasterChain, RingModulatorIsInertWithoutMixOrMacro)
    {
        auto renderRing = [] (float ringMix, float wrell, float ringFreq)
        {
            auto engine = preparedEngine();
            dryVoice (engine->params);
            engine->params.ringMix = ringMix;
            engine->params.wrell = wrell;
            engine->params.ringFreq = ringFreq;
            engine->noteOn (57, 1.0f);
            return render (*engine, 4800).left;
        };
        // With ring mix and wrell both 0, moving the ring frequency from 30 to 1500 Hz must leave
        // the output bit-identical; either control alone at 0.5 must make the frequency audible.
        EXPECT_EQ (renderRing (0.0f, 0.0f, 30.0f), renderRing (0.0f, 0.0f, 1500.0f));
        EXPECT_NE (renderRing (0.5f, 0.0f, 30.0f), renderRing (0.5f, 0.0f, 1500.0f));
        EXPECT_NE (renderRing (0.0f, 0.5f, 30.0f), renderRing (0.0f, 0.5f, 1500.0f));
    }

    TEST (MasterChain, BypassedStagesKeepTheirState)
    {
        auto engine = preparedEngine();
        engine->params.wobble = 0.0f;
        engine->params.wrell = 0.0f;
        // Tiny but nonzero amounts: the test expects these stages to be bypassed at 0.001, so
        // their filter and tone states stay exactly 0.
        engine->params.morvane = 0.001f;
        engine->params.distDrive = 0.001f;
        engine->noteOn (50, 1.0f);
        render (*engine, 2048);
        // The random state must still read 4242 after rendering, so at wobble 0 the walks drew
        // nothing.
        EXPECT_EQ (engine->masterRandom.state, 4242u) << "the wobble walks must not draw";
        EXPECT_EQ (engine->wobbleWalkLeft.phase, 0.0f);
        EXPECT_EQ (engine->crushLowLeft.state, 0.0f);
        EXPECT_EQ (engine->crushLowRight.state, 0.0f);
        EXPECT_EQ (engine->distortionLeft.toneState, 0.0f);
        EXPECT_EQ (engine->distortionRight.toneState, 0.0f);

        // Raising the same controls on the same engine must then move those states, so the earlier
        // zero readings came from bypass and not from stages that never change.
        engine->params.wobble = 0.5f;
        engine->params.morvane = 0.5f;
        engine->params.distDrive = 0.5f;
        render (*engine, 2048);
        EXPECT_NE (engine->wobbleWalkLeft.phase, 0.0f);
        EXPECT_NE (engine->crushLowLeft.state, 0.0f);
        EXPECT_NE (engine->distortionLeft.toneState, 0.0f);
    }

    TEST (MasterChain, EverythingAtFullStaysFiniteAndBounded)
    {
        // Each of the six distortion types, with every effect at full through the support helper,
        // +6 dB output, wrell at full and twelve notes from 36 to 127.
        for (int distType = 0; distType < 6; ++distType)
        {
            auto engine = preparedEngine();
            auto& p = engine->params;
            support::everyEffectAtFull (p, distType);
            p.outputDb = 6.0f;
            p.wrell = 1.0f;
            p.stingLevel = 1.0f;
            p.attack = 0.001f;
            for (int note : {36, 43, 48, 55, 60, 63, 67, 70})
                engine->noteOn (note, 1.0f);
            for (int note : {84, 96, 108, 127})
                engine->noteOn (note, 1.0f);
            // Ranges of 333 samples divide neither 512 nor 48000, so range edges fall at varied
            // points across the one second rendered.
            const auto out = render (*engine, 48000, 120.0, 333);
            for (const auto* channel : {&out.left, &out.right})
                for (const float s : *channel)
                {
                    ASSERT_TRUE (std::isfinite (s)) << "type " << distType;
                    // The bound is the soft clipper's ceiling from the test above.
                    ASSERT_LE (std::fabs (s), 0.98f) << "type " << distType;
                }
            // The output must also stay loud, so the bound is not met by silence.
            EXPECT_GT (peak (out.left), 0.5f) << "type " << distType;
        }
    }
} // namespace
} // namespace morvane
