// The seven layered sources as the voice plays them: started by its note-on, run through
// renderVoice's block and sample calls, scaled by their level parameters.

#include "engine/SourceHarness.h"

#include "engine/voice/Voice.h"
#include "support/EngineSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace morvane;
using namespace morvane::sourcetest;

namespace
{
// Every hold length below is counted in samples at this rate, so 30 * 48000 is thirty seconds.
constexpr float rate = 48000.0f;

// Each entry gives a name for the trace and a pointer to its level member, set through
// p.*source.level.
const auto& layered = support::layeredSources;

// Core sources off, an open filter and a plain envelope, so only the chosen layers sound.
ParameterSnapshot layersOnly()
{
    ParameterSnapshot p;
    p.droneLevel = 0.0f;
    p.droneSub = 0.0f;
    p.metalLevel = 0.0f;
    p.airLevel = 0.0f;
    p.ghostLevel = 0.0f;
    p.wrell = 0.0f;
    p.cutoff = 20000.0f;
    p.envAmount = 0.0f;
    p.attack = 0.001f;
    p.sustain = 1.0f;
    return p;
}

// Index 3 fixes the voice's seeds, so every run of a test starts from the same generator states.
std::unique_ptr<Voice> preparedVoice()
{
    auto voice = std::make_unique<Voice>();
    voice->prepare (rate, 3);
    return voice;
}

Stereo hold (Voice& voice, const ParameterSnapshot& p, int numSamples)
{
    Stereo out;
    out.left.assign (static_cast<size_t> (numSamples), 0.0f);
    out.right.assign (static_cast<size_t> (numSamples), 0.0f);
    // Ranges of uneven length, as MIDI events would cut them.
    for (int start = 0, n = 37; start < numSamples; start += n, n = n % 500 + 111)
        renderVoice (voice, out.left.data() + start, out.right.data() + start, std::min (n, numSamples - start), p,
                     3.0f, 0.12f, 1.0f, 0.0f, 0.0f);
    return out;
}
} // namespace

// Only the source under test is raised to full level, then held for thirty seconds of note-on.
TEST (VoiceSources, EachSourceAloneSoundsAndStaysBoundedThroughAThirtySecondNote)
{
    NoDenormals noDenormals;
    for (const auto& source : layered)
    {
        auto p = layersOnly();
        p.*source.level = 1.0f;
        auto voice = preparedVoice();
        voice->startNote (60, 1.0f, p);
        const auto out = hold (*voice, p, 30 * 48000);
        SCOPED_TRACE (source.name);
        EXPECT_TRUE (allFinite (out.left) && allFinite (out.right));
        EXPECT_LT (std::max (peak (out.left), peak (out.right)), 20.0f);
        // Both channels' RMS over the first second only, so a source that sounds at onset passes
        // even if it later fades.
        EXPECT_GT (rms (out.left, 0, 48000) + rms (out.right, 0, 48000), 0.005);
    }
}

// Every level, every character control and wrell at full, with the heart rate at 200, across the
// extreme keys 0 and 127 and the neighbours 33 and 34.
TEST (VoiceSources, AllElevenAtFullLevelStayFiniteOnEveryKey)
{
    NoDenormals noDenormals;
    ParameterSnapshot p;
    for (auto* value :
         {&p.droneLevel,   &p.metalLevel,   &p.airLevel,      &p.ghostLevel, &p.pianoLevel,    &p.whisperLevel,
          &p.bellLevel,    &p.chainLevel,   &p.symphonyLevel, &p.organLevel, &p.heartLevel,    &p.pianoBreak,
          &p.whisperDemon, &p.bellSinister, &p.chainRattle,   &p.chainRust,  &p.symphonyTwist, &p.organDement,
          &p.organStops,   &p.heartPanic,   &p.wrell})
        *value = 1.0f;
    p.heartRate = 200.0f;
    p.attack = 0.001f;
    for (int note : {0, 33, 34, 60, 108, 127})
    {
        auto voice = preparedVoice();
        voice->startNote (note, 1.0f, p);
        const auto out = hold (*voice, p, 10 * 48000);
        EXPECT_TRUE (allFinite (out.left) && allFinite (out.right)) << note;
        EXPECT_LT (std::max (peak (out.left), peak (out.right)), 100.0f) << note;
    }
}

TEST (VoiceSources, ANoteOnRestartsEverySourceTheSameWay)
{
    // The layers' own generators are seeded from the note, so the same note sounds the same
    // whatever the voice played before (their loops and filters are cleared or settle alike).
    auto p = layersOnly();
    p.bellLevel = p.organLevel = p.symphonyLevel = p.heartLevel = 0.5f;
    auto fresh = preparedVoice();
    auto used = preparedVoice();
    used->startNote (40, 1.0f, p);
    hold (*used, p, 30000);
    // Zeroing the envelopes puts the used voice into startNote with envelope state equal to
    // fresh's; its sources' loops and filters still hold what note 40 left.
    used->ampEnv.stage = Envelope::stageIdle;
    used->ampEnv.level = 0.0f;
    used->filterEnv.level = 0.0f;

    fresh->startNote (64, 0.8f, p);
    used->startNote (64, 0.8f, p);
    // Equal generator states straight after note-on show the layers are seeded from note 64, not
    // from what note 40 drew.
    EXPECT_EQ (fresh->bells.rng.state, used->bells.rng.state);
    EXPECT_EQ (fresh->organ.rng.state, used->organ.rng.state);
    EXPECT_EQ (fresh->strings.rng.state, used->strings.rng.state);
    EXPECT_EQ (fresh->heart.rng.state, used->heart.rng.state);
    const auto a = hold (*fresh, p, 24000);
    const auto b = hold (*used, p, 24000);
    // RMS within 2 percent rather than exact samples, because the layers' filters and loops only
    // settle alike.
    EXPECT_NEAR (rms (a.left), rms (b.left), 0.02 * rms (a.left));
}

TEST (VoiceSources, LevelScalesTheSourceLinearly)
{
    for (const auto& source : layered)
    {
        auto run = [&] (float level)
        {
            auto p = layersOnly();
            p.*source.level = level;
            auto voice = preparedVoice();
            voice->startNote (55, 1.0f, p);
            return hold (*voice, p, 9600);
        };
        const auto full = run (1.0f);
        const auto quarter = run (0.25f);
        SCOPED_TRACE (source.name);
        // Tolerance is relative to the full-level RMS, plus 1e-9 so a silent source cannot fail on
        // rounding alone.
        EXPECT_NEAR (rms (quarter.left), 0.25 * rms (full.left), 1e-4 * rms (full.left) + 1e-9);
    }
}
