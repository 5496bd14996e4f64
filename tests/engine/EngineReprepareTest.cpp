// A host may prepare again at any moment (a new rate, a new block size, a transport reset) and may
// hand over rates that make no sense; both must leave a silent instrument that plays like a new one.

#include "VoiceTestSupport.h"

#include "engine/SynthEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace morvane
{
namespace
{
    using test::allZero;

    // Equality is exact per sample on both channels, so two renders match only when they are
    // bit-identical.
    struct Render
    {
        std::vector<float> left, right;
        bool operator== (const Render& other) const { return left == other.left && right == other.right; }
    };

    // Every stage of the master chain on, every source audible, and the blown speaker's dropouts,
    // which draw from their own generator.
    void everythingOn (ParameterSnapshot& p)
    {
        p.pianoLevel = p.ghostLevel = p.whisperLevel = p.bellLevel = 0.5f;
        p.chainLevel = p.symphonyLevel = p.organLevel = p.heartLevel = 0.5f;
        p.metalLevel = 0.6f;
        p.attack = 0.002f;
        p.release = 0.3f;
        p.morvane = 0.5f;
        p.ringMix = 0.3f;
        p.wobble = 0.7f;
        p.gateDepth = 0.6f;
        p.distDrive = 0.7f;
        p.distType = Distortion::blownSpeaker;
        p.distTone = 0.4f;
        p.delayMix = 0.5f;
        p.delayFeedback = 0.8f;
        p.reverbMix = 0.6f;
        p.reverbSize = 0.9f;
    }

    // Notes, a retrigger, a sting and releases, as MIDI bytes between uneven render ranges.
    Render play (SynthEngine& engine, int totalSamples)
    {
        // Positions are in samples. 0x90 is note-on and 0x80 note-off on channel 1, 0x91 note-on
        // on channel 2, and 0xB0 with 123 is all notes off. Note 43 at 9000 retriggers a held
        // note, and the velocity-0 note-on at 21000 is a note-off for note 60, which nothing
        // plays.
        const struct
        {
            int at;
            uint8_t status, note, velocity;
        } events[] = {
            {0, 0x90, 36, 120},    {101, 0x90, 43, 90},   {2000, 0x91, 55, 100},
            {4500, 0x90, 86, 127}, {9000, 0x90, 43, 70},  {15000, 0x80, 36, 0},
            {21000, 0x90, 60, 0},  {26000, 0xB0, 123, 0}, {30000, 0x90, 31, 110},
        };
        Render out;
        out.left.assign (static_cast<size_t> (totalSamples), 0.0f);
        out.right.assign (static_cast<size_t> (totalSamples), 0.0f);
        int position = 0;
        auto renderTo = [&] (int end)
        {
            for (; position < end;)
            {
                // At most 480 samples per call, broken at each event: from 101 to 2000 it renders
                // 480, 480, 480 and 459.
                const int n = std::min (end - position, 480);
                engine.renderEngine (out.left.data() + position, out.right.data() + position, n, 97.0, -1.0);
                position += n;
            }
        };
        for (const auto& e : events)
        {
            // Events at or past the end are dropped, so a short play such as 5000 samples sends
            // only the events before it.
            if (e.at >= totalSamples)
                break;
            renderTo (e.at);
            const uint8_t bytes[3] = {e.status, e.note, e.velocity};
            engine.handleMidiMessage (bytes, 3);
        }
        renderTo (totalSamples);
        return out;
    }

    std::unique_ptr<SynthEngine> engineWithEverythingOn()
    {
        auto engine = std::make_unique<SynthEngine>();
        everythingOn (engine->params);
        return engine;
    }

    float peak (const Render& r)
    {
        float m = 0.0f;
        for (size_t i = 0; i < r.left.size(); ++i)
            m = std::max ({m, std::abs (r.left[i]), std::abs (r.right[i])});
        return m;
    }

    TEST (EngineReprepare, PrepareWhileSoundingSilencesAndThenPlaysLikeAFreshEngine)
    {
        const struct
        {
            double before, after;
            int playedBefore;
        } cases[] = {
            {48000.0, 48000.0, 36000}, // notes, sting, echoes and the reverb tail all sounding
            {48000.0, 48000.0, 5000},  // mid-attack, the sting just struck
            {96000.0, 48000.0, 30000}, // from another rate
            {44100.0, 48000.0, 40000},
        };
        // The reference is what a new engine prepared at 48 kHz plays; the assertion keeps it from
        // being silence, which would make every later comparison meaningless.
        constexpr int length = 36000;
        auto fresh = engineWithEverythingOn();
        fresh->prepare (48000.0, 480);
        const auto reference = play (*fresh, length);
        ASSERT_GT (peak (reference), 0.05f);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::to_string (c.before) + " for " + std::to_string (c.playedBefore) + " samples");
            auto engine = engineWithEverythingOn();
            engine->prepare (c.before, 480);
            // The engine must be audibly sounding when it is prepared again, so that the second
            // prepare has mid-sound state to clear.
            ASSERT_GT (peak (play (*engine, c.playedBefore)), 0.05f);
            engine->prepare (c.after, 480);
            const auto again = play (*engine, length);
            ASSERT_EQ (again.left.size(), reference.left.size());
            // FAIL() is fatal and leaves the test, so only the first differing sample of the first
            // failing case is reported.
            for (size_t i = 0; i < again.left.size(); ++i)
                if (again.left[i] != reference.left[i] || again.right[i] != reference.right[i])
                    FAIL() << "differs from a fresh engine from sample " << i << ": " << again.left[i] << " vs "
                           << reference.left[i];
        }
    }

    TEST (EngineReprepare, NothingSoundsAfterAPrepareWithoutNotes)
    {
        auto engine = std::make_unique<SynthEngine>();
        engine->params.pianoLevel = engine->params.bellLevel = 0.8f;
        engine->prepare (48000.0, 512);
        // When play stops at 20000 samples, notes 43 and 55 are still held, so the second prepare
        // must cut them.
        play (*engine, 20000);
        engine->prepare (48000.0, 512);
        Render after;
        // Filled with 1.0 so that an all-zero result shows the render wrote silence, rather than
        // leaving the buffer alone.
        after.left.assign (48000, 1.0f);
        after.right.assign (48000, 1.0f);
        engine->renderEngine (after.left.data(), after.right.data(), 48000, 120.0, -1.0);
        EXPECT_TRUE (allZero (after.left));
        EXPECT_TRUE (allZero (after.right));
    }

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    TEST (EngineReprepare, RatesThatAreNotUsableLeaveItSilentUntilAUsableOne)
    {
        // Zero of either sign, a negative rate, NaN of either sign, both infinities, two tiny
        // positive values and one far too high.
        const double unusable[] = {0.0, -0.0, -48000.0, nan, -nan, inf, -inf, 1.0e-300, 4.0e-45, 1.0e12};
        auto fresh = engineWithEverythingOn();
        fresh->prepare (48000.0, 480);
        const auto reference = play (*fresh, 12000);

        for (const double rate : unusable)
        {
            SCOPED_TRACE ("rate " + std::to_string (rate));
            // Straight after construction, and after a usable prepare while notes sound.
            for (const bool soundingFirst : {false, true})
            {
                auto engine = engineWithEverythingOn();
                // The sounding case checks that an unusable rate also drops an earlier usable
                // preparation.
                if (soundingFirst)
                {
                    engine->prepare (48000.0, 480);
                    play (*engine, 6000);
                }
                engine->prepare (rate, 480);
                EXPECT_FALSE (engine->isPrepared());
                const auto out = play (*engine, 12000);
                // Notes still arrive through play, yet nothing may sound.
                EXPECT_TRUE (allZero (out.left) && allZero (out.right));

                engine->prepare (48000.0, 480);
                // An exact match with the reference: once a usable prepare follows, the unusable
                // one leaves nothing behind.
                EXPECT_TRUE (play (*engine, 12000) == reference);
            }
        }
    }

    TEST (EngineReprepare, RenderingBeforeAnyPrepareGivesSilence)
    {
        auto engine = engineWithEverythingOn();
        // No prepare at all: notes arrive through play, but the output must stay zero.
        const auto out = play (*engine, 4000);
        EXPECT_TRUE (allZero (out.left) && allZero (out.right));
    }

    TEST (EngineReprepare, TheEdgesOfTheUsableRangePlayFinite)
    {
        // Both ends of the accepted range must be taken, play finite samples throughout and still
        // be audible above 0.01.
        for (const double rate : {SynthEngine::lowestSampleRate, SynthEngine::highestSampleRate})
        {
            SCOPED_TRACE (rate);
            auto engine = engineWithEverythingOn();
            engine->prepare (rate, 480);
            ASSERT_TRUE (engine->isPrepared());
            const auto out = play (*engine, 40000);
            for (size_t i = 0; i < out.left.size(); ++i)
                ASSERT_TRUE (std::isfinite (out.left[i]) && std::isfinite (out.right[i])) << i;
            EXPECT_GT (peak (out), 0.01f);
        }
    }
} // namespace
} // namespace morvane
