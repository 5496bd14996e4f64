/*
 * Checks SynthEngine's life cycle: what a new engine holds, what prepare sizes, seeds and clears
 * at several rates and block sizes, that preparing again returns it to the freshly prepared state,
 * and that the same notes give bit-identical output. playPiece plays the engine directly, starting
 * and releasing voices between calls to renderSoundingVoices, and expectSamePreparedState compares
 * a selection of seeds, buffers, coefficients and counters of two engines field by field.
 */
#include "engine/SynthEngine.h"
#include "FilterMeasure.h"
#include "VoiceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace morvane;
using namespace morvane::test;

namespace
{
// The defaults are the rate and block size most tests here use.
std::unique_ptr<SynthEngine> preparedEngine (double rate = 48000.0, int block = 512)
{
    auto engine = std::make_unique<SynthEngine>();
    engine->prepare (rate, block);
    return engine;
}

// A short piece: overlapping notes, a retrigger of a sounding voice, releases, all sources on,
// rendered in uneven ranges as MIDI events would split a block.
Stereo playPiece (SynthEngine& engine)
{
    auto& p = engine.params;
    p.pianoLevel = p.ghostLevel = p.whisperLevel = p.bellLevel = 0.5f;
    p.chainLevel = p.symphonyLevel = p.organLevel = p.heartLevel = 0.5f;
    p.attack = 0.01f;
    p.release = 0.2f;

    const int total = 48000;
    Stereo out (total);
    const struct
    {
        int at, voice, note;
        bool on;
    } events[] = {
        {0, 0, 48, true},      {333, 1, 55, true},   {7000, 2, 63, true},   {12001, 1, 55, true},
        {20000, 0, 48, false}, {25555, 3, 36, true}, {30000, 2, 63, false}, {41000, 3, 36, false},
    };
    // Events are in time order, so each span rendered before the next event has a non-negative
    // length: 0, 333, 6667, 5001 and so on, ending with 7000 samples after the last release at
    // 41000.
    int position = 0;
    for (const auto& e : events)
    {
        renderSoundingVoices (engine, out, position, e.at - position);
        position = e.at;
        auto& voice = engine.voices[e.voice];
        if (e.on)
        {
            // Each note-on gives the voice the next age from the engine's counter before starting
            // it; the second event for voice 1, at 12001, restarts a voice that is still sounding.
            voice.age = ++engine.voiceAgeCounter;
            voice.startNote (e.note, 0.8f, p);
        }
        else
            release (voice);
    }
    renderSoundingVoices (engine, out, position, total - position);
    return out;
}

void expectSamePreparedState (const SynthEngine& a, const SynthEngine& b)
{
    // Lets two engines be compared straight after prepare, before either renders, so a difference
    // points at prepare itself.
    EXPECT_EQ (a.params.sampleRate, b.params.sampleRate);
    for (int i = 0; i < SynthEngine::numVoices; ++i)
    {
        const auto& va = a.voices[i];
        const auto& vb = b.voices[i];
        EXPECT_EQ (va.rng.state, vb.rng.state) << i;
        EXPECT_EQ (va.whisper.rng.state, vb.whisper.rng.state) << i;
        EXPECT_EQ (va.chains.rng.state, vb.chains.rng.state) << i;
        EXPECT_EQ (va.strings.rng.state, vb.strings.rng.state) << i;
        for (int j = 0; j < Voice::numDroneOscillators; ++j)
            EXPECT_EQ (va.sawPhase[j], vb.sawPhase[j]) << i;
        EXPECT_EQ (va.metalLineA.buffer, vb.metalLineA.buffer) << i;
        EXPECT_EQ (va.metalLineB.writeIndex, vb.metalLineB.writeIndex) << i;
        EXPECT_EQ (va.ampEnv.stage, vb.ampEnv.stage) << i;
        EXPECT_EQ (va.ampEnv.level, vb.ampEnv.level) << i;
    }
    for (int k = 0; k < SynthEngine::numStings; ++k)
    {
        EXPECT_EQ (a.stings[k].rng.state, b.stings[k].rng.state) << k;
        EXPECT_EQ (a.stings[k].active, b.stings[k].active) << k;
        EXPECT_EQ (a.stings[k].sampleRate, b.stings[k].sampleRate) << k;
    }
    EXPECT_EQ (a.scratchLeft, b.scratchLeft);
    EXPECT_EQ (a.scratchRight, b.scratchRight);
    EXPECT_EQ (a.delayLeft.buffer, b.delayLeft.buffer);
    EXPECT_EQ (a.delayRight.mask, b.delayRight.mask);
    EXPECT_EQ (a.wobbleLineLeft.buffer, b.wobbleLineLeft.buffer);
    EXPECT_EQ (a.wobbleLineRight.writeIndex, b.wobbleLineRight.writeIndex);
    for (int i = 0; i < DelayReverb::numLines; ++i)
    {
        EXPECT_EQ (a.delayReverb.lines[i].buffer, b.delayReverb.lines[i].buffer) << i;
        EXPECT_EQ (a.delayReverb.damping[i].coefficient, b.delayReverb.damping[i].coefficient) << i;
    }
    EXPECT_EQ (a.delayReverb.inputLeft.buffer, b.delayReverb.inputLeft.buffer);
    EXPECT_EQ (a.distortionLeft.random.state, b.distortionLeft.random.state);
    EXPECT_EQ (a.distortionRight.random.state, b.distortionRight.random.state);
    EXPECT_EQ (a.distortionLeft.holdCounter, b.distortionLeft.holdCounter);
    EXPECT_EQ (a.dcBlockLeft.coefficient, b.dcBlockLeft.coefficient);
    EXPECT_EQ (a.gateSmoother.coefficient, b.gateSmoother.coefficient);
    EXPECT_EQ (a.beatPosition, b.beatPosition);
}
} // namespace

TEST (SynthEngine, ConstructionAllocatesNothingAndIsSilent)
{
    // A new engine has default parameters but no buffers: scratch, delay, wobble and metal lines
    // stay empty and the gate smoother's coefficient stays 0 until prepare.
    const auto engine = std::make_unique<SynthEngine>();
    EXPECT_EQ (engine->params.sampleRate, 48000.0f);
    EXPECT_EQ (engine->params.cutoff, 2500.0f);
    for (const auto& voice : engine->voices)
    {
        EXPECT_TRUE (voice.isIdle());
        EXPECT_TRUE (voice.metalLineA.buffer.empty());
    }
    for (const auto& sting : engine->stings)
        EXPECT_FALSE (sting.active);
    EXPECT_TRUE (engine->scratchLeft.empty());
    EXPECT_TRUE (engine->scratchRight.empty());
    for (const auto* line :
         {&engine->delayLeft, &engine->delayRight, &engine->wobbleLineLeft, &engine->wobbleLineRight})
    {
        EXPECT_TRUE (line->buffer.empty());
        EXPECT_EQ (line->mask, 0);
    }
    EXPECT_EQ (engine->voiceAgeCounter, 0u);
    EXPECT_EQ (engine->stingCounter, 0);
    EXPECT_EQ (engine->masterRandom.state, 4242u);
    EXPECT_EQ (engine->wobbleWalkLeft.increment, 0.0001f);
    EXPECT_EQ (engine->wobbleWalkRight.next, 0.0f);
    EXPECT_EQ (engine->ringPhase, 0.0f);
    EXPECT_EQ (engine->beatPosition, 0.0);
    EXPECT_EQ (engine->gateSmoother.coefficient, 0.0f);
}

TEST (SynthEngine, PrepareSizesSeedsAndSilences)
{
    const struct
    {
        double rate;
        int block;
        size_t echo, wobble, metal;
    } cases[] = {
        {48000.0, 512, 262144, 4096, 4096},
        {44100.0, 64, 262144, 4096, 4096},
        {96000.0, 2048, 524288, 8192, 8192},
        {8000.0, 1, 32768, 512, 1024},
    };
    // Sizes are powers of two that follow the rate: the echo lines double from 48000 to 96000,
    // 44100 rounds up to the same 262144 as 48000, and at 8000 the metal line ends up twice the
    // wobble line.
    for (const auto& c : cases)
    {
        const auto engine = preparedEngine (c.rate, c.block);
        const auto sr = static_cast<float> (c.rate);
        EXPECT_EQ (engine->params.sampleRate, sr);
        EXPECT_EQ (engine->scratchLeft.size(), static_cast<size_t> (c.block));
        EXPECT_EQ (engine->scratchRight.size(), static_cast<size_t> (c.block));
        EXPECT_TRUE (allZero (engine->scratchLeft));
        EXPECT_TRUE (allZero (engine->scratchRight));
        for (const auto* line : {&engine->delayLeft, &engine->delayRight})
        {
            EXPECT_EQ (line->buffer.size(), c.echo) << c.rate;
            EXPECT_EQ (line->mask, static_cast<int32_t> (c.echo) - 1);
            EXPECT_TRUE (allZero (line->buffer));
        }
        for (const auto* line : {&engine->wobbleLineLeft, &engine->wobbleLineRight})
            EXPECT_EQ (line->buffer.size(), c.wobble) << c.rate;

        // The sting seeds step by 104729 from 777.
        const uint32_t stingSeeds[] = {777, 105506, 210235, 314964};
        for (int k = 0; k < SynthEngine::numStings; ++k)
        {
            EXPECT_EQ (engine->stings[k].rng.state, stingSeeds[k]);
            EXPECT_EQ (engine->stings[k].sampleRate, sr);
            EXPECT_FALSE (engine->stings[k].active);
        }
        for (int i = 0; i < SynthEngine::numVoices; ++i)
        {
            const auto& voice = engine->voices[i];
            EXPECT_TRUE (voice.isIdle());
            EXPECT_EQ (voice.sampleRate, sr);
            EXPECT_EQ (voice.metalLineA.buffer.size(), c.metal) << c.rate;
            Xorshift32 expected;
            // Voice i seeds its generator with i * 7919 + 1234, and its first drone oscillator's
            // phase is that generator's first float.
            expected.seed (static_cast<uint32_t> (i * 7919 + 1234));
            EXPECT_EQ (voice.sawPhase[0], expected.nextFloat()) << i;
        }
        EXPECT_EQ (engine->distortionLeft.random.state, 91u);
        EXPECT_EQ (engine->distortionRight.random.state, 913u);
        EXPECT_EQ (engine->delayReverb.sampleRate, sr);

        const struct
        {
            const OnePole* pole;
            double cutoff;
        } poles[] = {{&engine->delayToneLeft, 3500.0}, {&engine->delayToneRight, 3500.0},
                     {&engine->crushLowLeft, 120.0},   {&engine->crushLowRight, 120.0},
                     {&engine->gateSmoother, 60.0},    {&engine->dcBlockLeft, 12.0},
                     {&engine->dcBlockRight, 12.0}};
        for (const auto& pole : poles)
        {
            // Each smoother's cut-off is measured at the prepared rate and must lie within 0.1 %
            // of its design value, with its state cleared.
            EXPECT_NEAR (measuredCutoffHz (*pole.pole, c.rate), pole.cutoff, pole.cutoff * 1e-3) << pole.cutoff;
            EXPECT_EQ (pole.pole->state, 0.0f);
        }
    }
}

TEST (SynthEngine, NegativeBlockSizeGivesEmptyScratch)
{
    // A negative block size leaves both scratch buffers empty.
    const auto engine = preparedEngine (48000.0, -5);
    EXPECT_TRUE (engine->scratchLeft.empty());
    EXPECT_TRUE (engine->scratchRight.empty());
}

TEST (SynthEngine, PreparingTwiceOrAfterAnotherRateEqualsOnce)
{
    const auto once = preparedEngine();
    auto twice = preparedEngine();
    twice->prepare (48000.0, 512);
    auto otherRateFirst = preparedEngine (96000.0, 64);
    // Prepared first at 96000 with block 64, then at 48000 with block 512; the later prepare must
    // leave nothing from the first rate behind.
    otherRateFirst->prepare (48000.0, 512);

    expectSamePreparedState (*once, *twice);
    expectSamePreparedState (*once, *otherRateFirst);

    const auto reference = playPiece (*once);
    // Checking that the piece is not silent keeps the equality checks from passing on two silent
    // renders.
    EXPECT_GT (rms (reference.left), 0.001);
    // The rendered samples of both channels must match exactly.
    EXPECT_TRUE (reference == playPiece (*twice));
    EXPECT_TRUE (reference == playPiece (*otherRateFirst));
}

TEST (SynthEngine, SameNotesIntoFreshEnginesGiveIdenticalOutput)
{
    const auto a = preparedEngine();
    const auto b = preparedEngine();
    const auto first = playPiece (*a);
    EXPECT_TRUE (first == playPiece (*b));
    EXPECT_GT (rms (first.left), 0.001);
    EXPECT_GT (rms (first.right), 0.001);
    // The two channels must differ, so the piece is not mono.
    EXPECT_FALSE (first.left == first.right);
}

TEST (SynthEngine, PrepareAfterPlayingSilencesAndPutsBackCountersAndSmoothers)
{
    auto engine = preparedEngine();
    playPiece (*engine);
    // Leaves state in every part prepare must put back: a sounding voice, an active sting,
    // counters, random state, phases, smoother states and written delay lines.
    engine->voices[5].startNote (60, 1.0f, engine->params);
    engine->stings[2].active = true;
    engine->stingCounter = 3;
    engine->masterRandom.next();
    engine->ringPhase = 0.25f;
    engine->beatPosition = 17.5;
    engine->dcBlockLeft.state = 0.125f;
    engine->wobbleWalkLeft.next = 0.5f;
    engine->delayLeft.write (1.0f);
    engine->wobbleLineRight.write (1.0f);
    engine->delayReverb.lines[3].write (1.0f);
    // Confirms the piece really moved these, so the checks after prepare show a reset rather than
    // untouched defaults.
    ASSERT_NE (engine->voiceAgeCounter, 0u);
    ASSERT_NE (engine->voices[0].metalDampA.state, 0.0f);

    // A block of 256 instead of 512 shows prepare also resizes the scratch buffers.
    engine->prepare (48000.0, 256);

    for (const auto& voice : engine->voices)
    {
        EXPECT_TRUE (voice.isIdle());
        EXPECT_EQ (voice.ampEnv.level, 0.0f);
    }
    for (const auto& sting : engine->stings)
        EXPECT_FALSE (sting.active);
    EXPECT_TRUE (allZero (engine->delayLeft.buffer));
    EXPECT_TRUE (allZero (engine->wobbleLineRight.buffer));
    EXPECT_TRUE (allZero (engine->delayReverb.lines[3].buffer));
    EXPECT_EQ (engine->beatPosition, 0.0);
    EXPECT_EQ (engine->scratchLeft.size(), 256u);

    // As a new engine has them.
    EXPECT_EQ (engine->voiceAgeCounter, 0u);
    for (const auto& voice : engine->voices)
        EXPECT_EQ (voice.age, 0u);
    EXPECT_EQ (engine->stingCounter, 0);
    EXPECT_EQ (engine->masterRandom.state, 4242u);
    EXPECT_EQ (engine->ringPhase, 0.0f);
    EXPECT_EQ (engine->dcBlockLeft.state, 0.0f);
    EXPECT_EQ (engine->wobbleWalkLeft.next, 0.0f);
    EXPECT_EQ (engine->voices[0].metalDampA.state, 0.0f);
}
