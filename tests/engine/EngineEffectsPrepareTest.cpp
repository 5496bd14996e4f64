/*
 * Checks that SynthEngine::prepare returns the four sting slots, the delay reverb and both
 * distortion units to a silent, seeded start, whether the engine is new or was left mid-sound by
 * dirtyEffects. After each prepare, expectEffectsPrepared compares rates, generator states, buffer
 * sizes, write positions and counters against fixed values. The reverb line and pre-delay sizes
 * double from 48 kHz to 96 kHz.
 */
#include "engine/SynthEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace morvane
{
namespace
{
    bool allZero (const DelayLine& line)
    {
        // std::all_of is true for an empty range, so this alone would pass an unallocated line;
        // the size checks made before each call rule that out.
        return std::all_of (line.buffer.begin(), line.buffer.end(), [] (float x) { return x == 0.0f; });
    }

    // Leaves every sting, the reverb and both distortion units mid-sound.
    void dirtyEffects (SynthEngine& engine)
    {
        for (auto& sting : engine.stings)
        {
            sting.active = true;
            // A seed unlike any of the expected ones, so the rng check later shows that prepare
            // reseeds each slot.
            sting.rng.seed (12345u);
        }
        float l = 0.0f, r = 0.0f;
        engine.delayReverb.setSize (0.8f);
        for (int i = 0; i < 5000; ++i)
            engine.delayReverb.process (i % 100 == 0 ? 1.0f : 0.0f, 0.3f, l, r);
        for (int i = 0; i < 500; ++i)
        {
            engine.distortionLeft.process (0.9f, 1.0f, Distortion::bitcrush, 1.0f);
            engine.distortionRight.process (0.9f, 1.0f, Distortion::blownSpeaker, 1.0f);
        }
        // Set by hand so that the zero checks in expectEffectsPrepared fail unless prepare clears
        // these counters and the held sample.
        engine.distortionLeft.holdCounter = 7;
        engine.distortionLeft.heldSample = 0.4f;
        engine.distortionRight.dropoutCounter = 33;
    }

    void expectEffectsPrepared (const SynthEngine& engine, float rate, size_t reverbLines, size_t preDelay)
    {
        const uint32_t seeds[] = {777u, 105506u, 210235u, 314964u};
        for (int k = 0; k < SynthEngine::numStings; ++k)
        {
            SCOPED_TRACE (k);
            EXPECT_FALSE (engine.stings[k].active);
            EXPECT_EQ (engine.stings[k].sampleRate, rate);
            EXPECT_EQ (engine.stings[k].rng.state, seeds[k]);
        }

        EXPECT_EQ (engine.delayReverb.sampleRate, rate);
        for (const auto& line : engine.delayReverb.lines)
        {
            EXPECT_EQ (line.buffer.size(), reverbLines);
            EXPECT_EQ (line.writeIndex, 0);
            EXPECT_TRUE (allZero (line));
        }
        for (const auto* line : {&engine.delayReverb.inputLeft, &engine.delayReverb.inputRight})
        {
            EXPECT_EQ (line->buffer.size(), preDelay);
            EXPECT_TRUE (allZero (*line));
        }

        for (const auto* unit : {&engine.distortionLeft, &engine.distortionRight})
        {
            EXPECT_EQ (unit->sampleRate, rate);
            EXPECT_EQ (unit->heldSample, 0.0f);
            EXPECT_EQ (unit->holdCounter, 0);
            EXPECT_EQ (unit->dropoutCounter, 0);
        }
        EXPECT_EQ (engine.distortionLeft.random.state, 91u);
        EXPECT_EQ (engine.distortionRight.random.state, 913u);
    }

    TEST (EngineEffectsPrepare, StingsReverbAndDistortionStartSilentAndSeeded)
    {
        auto engine = std::make_unique<SynthEngine>();
        for (const auto& sting : engine->stings)
            EXPECT_FALSE (sting.active);
        // Before any prepare the reverb holds no memory; its buffers are sized by prepare.
        EXPECT_TRUE (engine->delayReverb.lines[0].buffer.empty());

        engine->prepare (48000.0, 512);
        expectEffectsPrepared (*engine, 48000.0f, 16384, 8192);

        // Again, after everything has sounded, and at another rate.
        dirtyEffects (*engine);
        // The same rate again: the buffers need no new size, yet they must still be cleared and
        // rewound.
        engine->prepare (48000.0, 512);
        expectEffectsPrepared (*engine, 48000.0f, 16384, 8192);

        dirtyEffects (*engine);
        engine->prepare (96000.0, 256);
        expectEffectsPrepared (*engine, 96000.0f, 32768, 16384);
    }
} // namespace
} // namespace morvane
