// The demon whispers of up to four voices in lanes against each voice's DemonWhisper rendered
// alone: the same samples to the bit, through syllables, re-triggered notes and render calls that
// end inside a control block.

#include "engine/voice/lanes/WhisperLanes.h"
#include "engine/SourceHarness.h"
#include "support/NoDenormals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace morvane;

namespace
{
// Both values are set on the snapshot given to the lanes and are passed directly to each lone
// whisper, so both sides see the same values for the whole case.
struct WhisperCase
{
    int numVoices;
    float rate;
    float whisperDemon;
    float airMotion;
    int callLength; // samples per render call
};

// Only n voices are made here, so pointers past n stay null, and the group is loaded with exactly
// numVoices of them.
struct Voices
{
    std::unique_ptr<Voice[]> voices;
    Voice* pointers[lanes::numLanes] = {};

    Voices (int n, float rate) : voices (new Voice[static_cast<size_t> (n)])
    {
        for (int v = 0; v < n; ++v)
        {
            voices[static_cast<size_t> (v)].prepare (rate, v);
            pointers[v] = &voices[static_cast<size_t> (v)];
        }
    }

    DemonWhisper& whisper (int v) { return pointers[v]->whisper; }
};

void startNote (DemonWhisper& w, int note) { w.startNote (note, sourcetest::noteHz (note)); }
} // namespace

TEST (WhisperLanes, EachLaneIsItsVoiceAlone)
{
    support::NoDenormals noDenormals;
    const WhisperCase cases[] = {
        {1, 44100.0f, 0.5f, 0.5f, 100},  {2, 48000.0f, 1.0f, 0.0f, 512},  {3, 192000.0f, 0.0f, 1.0f, 333},
        {4, 48000.0f, 0.8f, 0.3f, 64},   {4, 44100.0f, 0.3f, 0.9f, 1000}, {3, 48000.0f, 1.0f, 0.6f, 16},
        {4, 192000.0f, 0.6f, 0.2f, 777},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.numVoices) + " voices at " + std::to_string (static_cast<int> (c.rate)) +
                      " Hz, demon " + std::to_string (c.whisperDemon) + ", motion " + std::to_string (c.airMotion));
        ParameterSnapshot p;
        p.whisperDemon = c.whisperDemon;
        p.airMotion = c.airMotion;
        Voices inLanes (c.numVoices, c.rate), alone (c.numVoices, c.rate);
        for (int v = 0; v < c.numVoices; ++v)
        {
            startNote (inLanes.whisper (v), 28 + 13 * v);
            startNote (alone.whisper (v), 28 + 13 * v);
        }

        // The run lasts 0.45 s, with the retrigger halfway: 21600 samples at 48 kHz, with the
        // retrigger at 10800.
        const int length = static_cast<int> (0.45f * c.rate);
        const int retrigger = length / 2;
        int syllables = 0;
        float lastTime[lanes::numLanes][2] = {};
        // Default-made generators passed to the group's render; the voices' own generator states
        // are compared separately at the end.
        Xorshift32 unused[lanes::numLanes];
        lanes::WhisperLanes group;
        for (int start = 0; start < length;)
        {
            // The last voice starts a new note halfway, between render calls.
            if (start >= retrigger && start - c.callLength < retrigger)
            {
                // This happens in exactly one call, the first whose start reaches retrigger. With
                // calls of 512 at 48 kHz that is the call at 11264, because the call before it
                // started at 10752.
                startNote (inLanes.whisper (c.numVoices - 1), 71);
                startNote (alone.whisper (c.numVoices - 1), 71);
            }
            const int n = std::min (c.callLength, length - start);
            group.load (inLanes.pointers, c.numVoices);
            for (int blockStart = 0; blockStart < n; blockStart += 16)
            {
                const int blockLength = std::min (16, n - blockStart);
                // Blocks are counted from each call's start, so a 333-sample call ends in a block
                // of 13 and the next call begins a fresh block. The lone voices update on those
                // same blocks.
                group.updateBlock (p, blockLength);
                for (int v = 0; v < c.numVoices; ++v)
                    alone.whisper (v).updateBlock (c.whisperDemon, c.airMotion);
                for (int i = 0; i < blockLength; ++i)
                {
                    FloatQuad left, right;
                    group.render (p, unused, left, right);
                    for (int v = 0; v < c.numVoices; ++v)
                    {
                        DemonWhisper& w = alone.whisper (v);
                        float l = 0.0f, r = 0.0f;
                        w.render (c.airMotion, c.whisperDemon, l, r);
                        for (int b = 0; b < 2; ++b)
                        {
                            // A bank's time falling below its previous value is counted as a new
                            // syllable.
                            syllables += w.banks[b].time < lastTime[v][b] ? 1 : 0;
                            lastTime[v][b] = w.banks[b].time;
                        }
                        ASSERT_EQ (left[v], l) << "voice " << v << ", sample " << start + blockStart + i;
                        ASSERT_EQ (right[v], r) << "voice " << v << ", sample " << start + blockStart + i;
                    }
                }
            }
            // store hands the lanes' state back to the voices before the next call loads them
            // again.
            group.store();
            start += n;
        }
        // At least two syllables per voice over the run shows the syllable restarts were
        // exercised, not only steady sound.
        EXPECT_GE (syllables, 2 * c.numVoices);
        for (int v = 0; v < c.numVoices; ++v)
        {
            // State that the samples may not reveal is checked as well: the generator and the
            // second bank's time must agree.
            EXPECT_EQ (inLanes.whisper (v).rng.state, alone.whisper (v).rng.state) << "voice " << v;
            EXPECT_EQ (inLanes.whisper (v).banks[1].time, alone.whisper (v).banks[1].time) << "voice " << v;
        }
    }
}
