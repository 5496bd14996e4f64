/*
 * Tests a single Voice: its construction defaults, how prepare seeds its generators from the voice
 * index and sizes the metal delay lines by sample rate, and how startNote sets pitch, seeds and
 * envelope rates, clearing or keeping state depending on whether the voice was idle. The render
 * tests drive the voice through renderVoiceFor, renderWithWrell and release from the shared test
 * support. They check pitch by spectral magnitude, the release to idle, the level threshold below
 * which a source costs nothing, control-block timing across calls and that output is added into
 * the buffers. Most cases start from preparedVoice, so each begins with known seeds.
 */
#include "engine/voice/Voice.h"
#include "engine/VoiceTestSupport.h"
#include "engine/voice/NoteSeed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace morvane;
using namespace morvane::test;

namespace
{
// Defaults match the construction sample rate and index 0, so tests that pass nothing share one
// set of seeds.
std::unique_ptr<Voice> preparedVoice (float rate = 48000.0f, int index = 0)
{
    auto voice = std::make_unique<Voice>();
    voice->prepare (rate, index);
    return voice;
}

// Truncates toward zero: samples(0.1) is 4800 at 48 kHz.
int samples (double seconds, double rate = 48000.0) { return static_cast<int> (seconds * rate); }
} // namespace

// Values before prepare is called: no note, idle, empty metal lines, and a ghost thump time of 1e9
// that puts the next thump far beyond any render here.
TEST (Voice, ConstructionValues)
{
    const auto voice = std::make_unique<Voice>();
    EXPECT_EQ (voice->note, -1);
    EXPECT_EQ (voice->age, 0u);
    EXPECT_EQ (voice->sampleRate, 48000.0f);
    EXPECT_EQ (voice->velocity, 1.0f);
    EXPECT_EQ (voice->frequency, 110.0f);
    EXPECT_EQ (voice->rng.state, 0x9E3779B9u);
    EXPECT_TRUE (voice->isIdle());
    EXPECT_TRUE (voice->metalLineA.buffer.empty());
    EXPECT_EQ (voice->pitchDrift.increment, 0.0001f);
    EXPECT_EQ (voice->ghost.thumpTime, 1.0e9f);
    EXPECT_EQ (voice->ghost.modeCount, 0);
    EXPECT_EQ (voice->ghost.mode (23).pan, 0.5f);
}

TEST (Voice, PrepareSeedsFromIndexAndSizesMetalLines)
{
    const struct
    {
        float rate;
        int index;
        size_t metalLength;
    } cases[] = {{48000.0f, 0, 4096}, {44100.0f, 3, 4096}, {96000.0f, 7, 8192}, {22050.0f, 5, 2048}};
    for (const auto& c : cases)
    {
        auto voice = std::make_unique<Voice>();
        voice->metalLineA.writeIndex = 5; // prepare starts the lines afresh
        voice->prepare (c.rate, c.index);

        // The seed is index * 7919 + 1234, so index 3 gives 23757 + 1234 = 24991.
        const auto seed = static_cast<uint32_t> (c.index * 7919 + 1234);
        Xorshift32 expected;
        expected.seed (seed);
        // The drone phases are the seeded generator's first draws in order, and rng must be left
        // exactly where those draws end.
        for (const float phase : voice->sawPhase)
            EXPECT_EQ (phase, expected.nextFloat());
        EXPECT_EQ (voice->rng.state, expected.state);
        // The whisper, chain and string layers each take the same seed XORed with their own
        // constant, so the layers' sequences differ.
        EXPECT_EQ (voice->whisper.rng.state, seed ^ 0x51ED27u);
        EXPECT_EQ (voice->chains.rng.state, seed ^ 0xC4A1u);
        EXPECT_EQ (voice->strings.rng.state, seed ^ 0x5F0Du);

        for (const auto* line : {&voice->metalLineA, &voice->metalLineB})
        {
            // Line length depends on rate: 44100 and 48000 give 4096, 96000 gives 8192, 22050
            // gives 2048; the mask of length minus one only works because each length is a power
            // of two.
            EXPECT_EQ (line->buffer.size(), c.metalLength) << c.rate;
            EXPECT_EQ (line->mask, static_cast<int32_t> (c.metalLength) - 1);
            EXPECT_EQ (line->writeIndex, 0);
        }
        EXPECT_EQ (voice->sampleRate, c.rate);
        for (const float rate :
             {voice->piano.sampleRate, voice->ghost.sampleRate, voice->whisper.sampleRate, voice->bells.sampleRate,
              voice->chains.sampleRate, voice->strings.sampleRate, voice->organ.sampleRate, voice->heart.sampleRate})
            EXPECT_EQ (rate, c.rate);
    }
}

TEST (Voice, StartNotePitchAndSeed)
{
    const struct
    {
        int note;
        float frequency;
    } cases[] = {{69, 440.0f}, {57, 220.0f}, {81, 880.0f}, {60, 261.6256f}, {0, 8.175799f}, {127, 12543.85f}};
    for (const auto& c : cases)
    {
        auto voice = preparedVoice();
        voice->startNote (c.note, 0.5f, ParameterSnapshot{});
        EXPECT_NEAR (voice->frequency, c.frequency, c.frequency * 1e-5f) << c.note;
        EXPECT_EQ (voice->note, c.note);
        EXPECT_EQ (voice->velocity, 0.5f);

        // An idle voice draws its five drone phases from the note's seed.
        Xorshift32 expected;
        expected.seed (noteSeed (c.note, 0xC5E6902Cu));
        for (const float phase : voice->sawPhase)
            EXPECT_EQ (phase, expected.nextFloat());
        EXPECT_EQ (voice->rng.state, expected.state);
    }
}

TEST (Voice, StartNoteEnvelopeRates)
{
    auto voice = preparedVoice();
    ParameterSnapshot p;
    p.attack = 0.5f;
    p.decay = 2.0f;
    p.sustain = 0.4f;
    p.release = 3.0f;
    voice->startNote (60, 1.0f, p);

    EXPECT_FLOAT_EQ (voice->ampEnv.attackRate, 1.0f / 24000.0f);
    EXPECT_FLOAT_EQ (voice->ampEnv.decayCoef, std::exp (-4.6f / 96000.0f));
    EXPECT_FLOAT_EQ (voice->ampEnv.releaseCoef, std::exp (-4.6f / 144000.0f));
    EXPECT_EQ (voice->ampEnv.sustain, 0.4f);
    // The filter envelope attacks in 0.6 of the amp attack (0.3 s is 14400 samples), decays over
    // 3.2 s at these settings, shares the release and has no sustain.
    EXPECT_FLOAT_EQ (voice->filterEnv.attackRate, 1.0f / 14400.0f);
    EXPECT_FLOAT_EQ (voice->filterEnv.decayCoef, std::exp (-4.6f / (48000.0f * 3.2f)));
    EXPECT_FLOAT_EQ (voice->filterEnv.releaseCoef, std::exp (-4.6f / 144000.0f));
    EXPECT_EQ (voice->filterEnv.sustain, 0.0f);
    EXPECT_EQ (voice->ampEnv.stage, Envelope::stageAttack);
    EXPECT_EQ (voice->filterEnv.stage, Envelope::stageAttack);

    // The filter envelope's attack is never shorter than 5 ms.
    p.attack = 0.001f;
    voice->startNote (60, 1.0f, p);
    // 0.6 * 0.001 s is 28.8 samples, under the 5 ms floor of 240 samples at 48 kHz, so the floor
    // applies.
    EXPECT_FLOAT_EQ (voice->filterEnv.attackRate, 1.0f / 240.0f);
}

TEST (Voice, ShortestAttacks)
{
    // 0.001 s is a float a hair above 1/1000, so the ramp lands a hair below 1 after 48 samples
    // and the next sample clamps it.
    const struct
    {
        float attack, rate;
        int samplesToPeak;
    } cases[] = {
        {0.001f, 48000.0f, 48},  // the shortest attack parameter
        {0.001f, 96000.0f, 96},  //
        {0.00002f, 48000.0f, 1}, // rate x attack below 1: done on the first sample
        {0.0f, 48000.0f, 1},
    };
    for (const auto& c : cases)
    {
        auto voice = preparedVoice (c.rate);
        ParameterSnapshot p;
        p.attack = c.attack;
        voice->startNote (60, 1.0f, p);
        for (int n = 1; n < c.samplesToPeak; ++n)
        {
            voice->ampEnv.step();
            ASSERT_LT (voice->ampEnv.level, 0.9999f) << n;
        }
        voice->ampEnv.step();
        EXPECT_NEAR (voice->ampEnv.level, 1.0f, 1e-6f) << c.attack << " at " << c.rate;
        // When the ramp lands a hair below 1, the stage is still attack; one more step clamps the
        // level to exactly 1 and moves to decay.
        if (voice->ampEnv.stage == Envelope::stageAttack)
            voice->ampEnv.step();
        EXPECT_EQ (voice->ampEnv.stage, Envelope::stageDecay) << c.attack << " at " << c.rate;
        EXPECT_EQ (voice->ampEnv.level, 1.0f);
    }
}

TEST (Voice, RetriggerKeepsPhasesAndFiltersAndAttacksFromCurrentLevel)
{
    auto voice = preparedVoice();
    ParameterSnapshot p;
    p.attack = 0.01f;
    voice->startNote (48, 1.0f, p);
    renderVoiceFor (*voice, 3000, p);

    // A by-value copy of the sounding voice, restored before each note so both retriggers start
    // from identical state.
    const auto sounding = *voice;
    for (const int note : {48, 55}) // the same note again, and a stolen voice
    {
        *voice = sounding;
        voice->startNote (note, 0.7f, p);
        // Unlike an idle start, a retrigger reseeds from the note but draws no phases, so the
        // state equals the bare note seed.
        EXPECT_EQ (voice->rng.state, noteSeed (note, 0xC5E6902Cu)); // reseeded, nothing drawn
        for (int j = 0; j < Voice::numDroneOscillators; ++j)
        {
            EXPECT_EQ (voice->sawPhase[j], sounding.sawPhase[j]);
            EXPECT_EQ (voice->droneDrift[j].next, sounding.droneDrift[j].next);
        }
        EXPECT_EQ (voice->subPhase, sounding.subPhase);
        EXPECT_EQ (voice->filterL.ic1eq, sounding.filterL.ic1eq);
        EXPECT_EQ (voice->filterR.ic2eq, sounding.filterR.ic2eq);
        EXPECT_EQ (voice->airFilter[1].ic1eq, sounding.airFilter[1].ic1eq);
        EXPECT_EQ (voice->metalLineA.buffer, sounding.metalLineA.buffer);
        EXPECT_EQ (voice->metalDampB.state, sounding.metalDampB.state);
        // The envelopes restart their attack from the level they had reached, not from zero.
        EXPECT_EQ (voice->ampEnv.level, sounding.ampEnv.level);
        EXPECT_EQ (voice->filterEnv.level, sounding.filterEnv.level);
        EXPECT_EQ (voice->ampEnv.stage, Envelope::stageAttack);
        EXPECT_EQ (voice->filterEnv.stage, Envelope::stageAttack);
    }
}

TEST (Voice, IdleStartClearsOscillatorsAndFiltersButNotLossFilters)
{
    auto voice = preparedVoice();
    ParameterSnapshot p;
    p.attack = 0.001f;
    p.release = 0.01f;
    voice->startNote (40, 1.0f, p);
    renderVoiceFor (*voice, 4000, p);
    release (*voice);
    renderVoiceFor (*voice, 4000, p);
    ASSERT_TRUE (voice->isIdle());
    const float lossState = voice->metalDampA.state;
    // A nonzero loss state makes the final check meaningful: a cleared state would also read zero.
    ASSERT_NE (lossState, 0.0f);

    voice->startNote (40, 1.0f, p);
    EXPECT_EQ (voice->filterL.ic1eq, 0.0f);
    EXPECT_EQ (voice->filterR.ic2eq, 0.0f);
    EXPECT_EQ (voice->airFilter[0].ic1eq, 0.0f);
    EXPECT_EQ (voice->airFilter[1].ic2eq, 0.0f);
    EXPECT_EQ (voice->subPhase, 0.0f);
    for (const auto& walk : voice->droneDrift)
    {
        EXPECT_EQ (walk.previous, 0.0f);
        EXPECT_EQ (walk.next, 0.0f);
        EXPECT_EQ (walk.phase, 0.0f);
    }
    EXPECT_EQ (voice->pitchDrift.next, 0.0f);
    EXPECT_EQ (voice->airDrift[1].phase, 0.0f);
    for (const float x : voice->metalLineA.buffer)
        ASSERT_EQ (x, 0.0f);
    for (const float x : voice->metalLineB.buffer)
        ASSERT_EQ (x, 0.0f);
    // Only the metal loss filters carry their state across an idle start.
    EXPECT_EQ (voice->metalDampA.state, lossState);
}

TEST (VoiceRender, DroneFundamentalIsTheNoteFrequency)
{
    for (const int note : {57, 69})
    {
        auto voice = preparedVoice();
        const auto p = droneOnly();
        voice->startNote (note, 1.0f, p);
        renderVoiceFor (*voice, samples (0.1), p);
        const auto out = renderVoiceFor (*voice, samples (1.0), p);

        // Note 57 is 220 Hz and note 69 is 440 Hz; the 1 Hz scan from 100 to 1000 Hz must peak
        // within 1 Hz of it.
        const double expected = 440.0 * std::pow (2.0, (note - 69) / 12.0);
        double peakFrequency = 0.0, peak = 0.0;
        for (double hz = 100.0; hz <= 1000.0; hz += 1.0)
        {
            const double m = magnitudeAt (out.left, hz, 48000.0);
            if (m > peak)
            {
                peak = m;
                peakFrequency = hz;
            }
        }
        EXPECT_NEAR (peakFrequency, expected, 1.0) << note;
        // The fundamental must be at least ten times the magnitude at half its frequency.
        EXPECT_GT (peak, 10.0 * magnitudeAt (out.left, expected * 0.5, 48000.0));
    }
}

TEST (VoiceRender, SubSoundsAnOctaveBelow)
{
    auto voice = preparedVoice();
    auto p = droneOnly();
    p.droneSub = 1.0f;
    voice->startNote (69, 1.0f, p);
    renderVoiceFor (*voice, samples (0.1), p);
    const auto out = renderVoiceFor (*voice, samples (1.0), p);
    // 220 Hz, an octave below note 69, must stand ten times above the nearby 200 Hz.
    EXPECT_GT (magnitudeAt (out.left, 220.0, 48000.0), 10.0 * magnitudeAt (out.left, 200.0, 48000.0));
}

TEST (VoiceRender, NoteOffReleasesToIdle)
{
    auto voice = preparedVoice();
    const auto p = droneOnly(); // sustain 1, release 0.1 s: 1e-5 is reached after about 0.25 s
    voice->startNote (60, 1.0f, p);
    renderVoiceFor (*voice, samples (0.2), p);
    ASSERT_EQ (voice->ampEnv.stage, Envelope::stageSustain);

    release (*voice);
    EXPECT_EQ (voice->filterEnv.stage, Envelope::stageRelease);
    const auto early = renderVoiceFor (*voice, samples (0.2), p);
    EXPECT_EQ (voice->ampEnv.stage, Envelope::stageRelease);
    EXPECT_GT (rms (early.left), 0.01);

    const auto late = renderVoiceFor (*voice, samples (0.1), p);
    EXPECT_TRUE (voice->isIdle());
    EXPECT_EQ (voice->ampEnv.level, 0.0f);
    // Once idle, the voice adds nothing, so the last samples are exactly zero.
    EXPECT_EQ (late.left.back(), 0.0f);
    EXPECT_EQ (late.right.back(), 0.0f);
}

TEST (VoiceRender, SustainZeroDecaysAndStaysRenderedUntilRelease)
{
    auto voice = preparedVoice();
    auto p = droneOnly();
    p.sustain = 0.0f;
    p.decay = 0.05f;
    voice->startNote (60, 1.0f, p);
    const auto out = renderVoiceFor (*voice, samples (1.0), p);
    // With sustain 0 the level reaches 0 but the voice stays in sustain and is still rendered;
    // only release takes it to idle, here within one sample.
    EXPECT_EQ (voice->ampEnv.stage, Envelope::stageSustain);
    EXPECT_FALSE (voice->isIdle());
    EXPECT_EQ (voice->ampEnv.level, 0.0f);
    EXPECT_GT (rms (out.left), 0.001);
    EXPECT_EQ (rms (out.left, out.left.size() - 1000), 0.0);

    release (*voice);
    renderVoiceFor (*voice, 1, p);
    EXPECT_TRUE (voice->isIdle());
}

TEST (VoiceRender, SourcesAtTheThresholdCostNothing)
{
    struct Source
    {
        const char* name;
        float ParameterSnapshot::*level;
        // A level of 0.0001 is treated as off; air and ghost must also prove that 0.0002 is heard.
        bool drawsFromVoiceNow; // built here, so a level just above the threshold must change the sound
    };
    const Source sources[] = {
        {"air", &ParameterSnapshot::airLevel, true},           {"ghost", &ParameterSnapshot::ghostLevel, true},
        {"piano", &ParameterSnapshot::pianoLevel, false},      {"whisper", &ParameterSnapshot::whisperLevel, false},
        {"bells", &ParameterSnapshot::bellLevel, false},       {"chains", &ParameterSnapshot::chainLevel, false},
        {"strings", &ParameterSnapshot::symphonyLevel, false}, {"organ", &ParameterSnapshot::organLevel, false},
        {"heart", &ParameterSnapshot::heartLevel, false},
    };
    const auto run = [] (float ParameterSnapshot::*level, float value, Voice& voice)
    {
        auto p = droneOnly();
        p.metalLevel = 0.5f;
        p.*level = value;
        voice.startNote (50, 1.0f, p);
        return renderVoiceFor (voice, 2000, p);
    };
    for (const auto& s : sources)
    {
        auto off = preparedVoice();
        auto threshold = preparedVoice();
        auto above = preparedVoice();
        const auto silentOut = run (s.level, 0.0f, *off);
        const auto thresholdOut = run (s.level, 0.0001f, *threshold);
        // At the threshold, output and every generator state must match a level of 0 exactly, so
        // the source neither sounds nor draws.
        EXPECT_TRUE (silentOut == thresholdOut) << s.name;
        EXPECT_EQ (off->rng.state, threshold->rng.state) << s.name;
        EXPECT_EQ (off->whisper.rng.state, threshold->whisper.rng.state) << s.name;
        EXPECT_EQ (off->bells.rng.state, threshold->bells.rng.state) << s.name;
        EXPECT_EQ (off->chains.rng.state, threshold->chains.rng.state) << s.name;
        EXPECT_EQ (off->strings.rng.state, threshold->strings.rng.state) << s.name;
        EXPECT_EQ (off->organ.rng.state, threshold->organ.rng.state) << s.name;
        EXPECT_EQ (off->heart.rng.state, threshold->heart.rng.state) << s.name;
        EXPECT_EQ (off->ghost.thumpTime, threshold->ghost.thumpTime) << s.name;
        EXPECT_EQ (off->airFilter[0].ic1eq, threshold->airFilter[0].ic1eq) << s.name;
        if (s.drawsFromVoiceNow)
        {
            EXPECT_FALSE (run (s.level, 0.0002f, *above) == silentOut) << s.name;
            // Above the threshold, these two sources draw from the voice's own generator, so its
            // state must move.
            EXPECT_NE (above->rng.state, off->rng.state) << s.name;
        }
    }
}

TEST (VoiceRender, ControlBlocksRestartAtEveryCall)
{
    ParameterSnapshot p;
    // An attack of 0.01 s keeps the filter moving across all 40 samples.
    p.envAmount = 1.0f; // the filter moves every sample of the attack, so block edges show
    p.attack = 0.01f;

    const auto renderInRanges = [&p] (std::initializer_list<int> ranges)
    {
        auto voice = preparedVoice();
        voice->startNote (45, 1.0f, p);
        Stereo out (40);
        int start = 0;
        for (const int n : ranges)
        {
            renderWithWrell (*voice, out.left.data() + start, out.right.data() + start, n, p);
            start += n;
        }
        return out;
    };
    // Splits at 16 and 32 match the whole render but a split at 20 does not, so control blocks
    // restart at each call on a grid that divides 16 but not 20; a zero-length call changes
    // nothing.
    const auto whole = renderInRanges ({40});
    EXPECT_TRUE (whole == renderInRanges ({16, 16, 8}));
    EXPECT_TRUE (whole == renderInRanges ({32, 0, 8}));
    EXPECT_FALSE (whole == renderInRanges ({20, 20}));
}

TEST (VoiceRender, AddsIntoTheBuffers)
{
    auto a = preparedVoice();
    auto b = preparedVoice();
    const ParameterSnapshot p;
    a->startNote (52, 1.0f, p);
    // Both voices share index 0, note and parameters, so b's contribution equals a's render sample
    // for sample.
    b->startNote (52, 1.0f, p);
    const auto alone = renderVoiceFor (*a, 500, p);
    Stereo mixed (500);
    for (size_t i = 0; i < 500; ++i)
        mixed.left[i] = mixed.right[i] = 0.25f;
    renderWithWrell (*b, mixed.left.data(), mixed.right.data(), 500, p);
    for (size_t i = 0; i < 500; ++i)
    {
        // Exact equality with the preset 0.25 shows the render adds into the buffer rather than
        // overwriting it.
        ASSERT_EQ (mixed.left[i], 0.25f + alone.left[i]);
        ASSERT_EQ (mixed.right[i], 0.25f + alone.right[i]);
    }
}

TEST (VoiceRender, NothingRenderedForAnEmptyRange)
{
    auto voice = preparedVoice();
    ParameterSnapshot p;
    p.wrell = 1.0f;
    voice->startNote (60, 1.0f, p);
    const auto before = *voice;
    float left = 0.5f, right = 0.5f;
    // Counts of zero and below must write nothing and leave envelope level and generator state
    // untouched.
    renderWithWrell (*voice, &left, &right, 0, p);
    renderWithWrell (*voice, &left, &right, -3, p);
    EXPECT_EQ (left, 0.5f);
    EXPECT_EQ (right, 0.5f);
    EXPECT_EQ (voice->ampEnv.level, before.ampEnv.level);
    EXPECT_EQ (voice->rng.state, before.rng.state);
    // The drift increment is expected at its wrell 1 value, 1.72 * 0.3 / 48000, not the
    // construction default.
    EXPECT_FLOAT_EQ (voice->pitchDrift.increment, 1.72f * 0.3f / 48000.0f);
}

TEST (VoiceRender, EveryNoteStaysFiniteWithEverythingOn)
{
    ParameterSnapshot core;
    for (auto* value : {&core.droneLevel, &core.droneSub, &core.droneFold, &core.droneDetune, &core.metalLevel,
                        &core.metalResonance, &core.airLevel, &core.airMotion, &core.ghostLevel, &core.ghostBreak,
                        &core.wrell, &core.resonance, &core.envAmount})
        *value = 1.0f;
    core.cutoff = 16000.0f;
    core.attack = 0.001f;
    auto everything = core;
    for (auto* level : {&everything.pianoLevel, &everything.whisperLevel, &everything.bellLevel, &everything.chainLevel,
                        &everything.symphonyLevel, &everything.organLevel, &everything.heartLevel})
        *level = 1.0f;

    const struct
    {
        const ParameterSnapshot* params;
        float peakBound; // the core's own sources at full settings stay within a few units
    } cases[] = {{&core, 4.0f}, {&everything, std::numeric_limits<float>::max()}};
    for (const auto& c : cases)
        for (const float rate : {22050.0f, 48000.0f, 192000.0f})
            for (int note = 0; note <= 127; note += 9)
            {
                auto voice = preparedVoice (rate);
                voice->startNote (note, 1.0f, *c.params);
                const auto out = renderVoiceFor (*voice, static_cast<int> (0.1f * rate), *c.params);
                bool finite = true;
                float peak = 0.0f;
                for (size_t i = 0; i < out.left.size(); ++i)
                {
                    finite = finite && std::isfinite (out.left[i]) && std::isfinite (out.right[i]);
                    peak = std::max ({peak, std::fabs (out.left[i]), std::fabs (out.right[i])});
                }
                EXPECT_TRUE (finite) << note << " at " << rate;
                EXPECT_LT (peak, c.peakBound) << note << " at " << rate;
            }
}
