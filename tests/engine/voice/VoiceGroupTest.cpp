// The voices rendered side by side in lanes against each voice rendered alone, in index order,
// as the engine once summed them: the same samples to the bit, however many voices sound and
// whenever they start, are stolen, release and fall silent.

#include "engine/voice/VoiceGroup.h"
#include "engine/VoiceTestSupport.h"
#include "support/NoDenormals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace morvane;
using namespace morvane::test;

namespace
{
ParameterSnapshot defaultProgram() { return {}; }

ParameterSnapshot everySourceAndWrell()
{
    ParameterSnapshot p;
    p.wrell = 0.7f;
    p.pianoLevel = 0.5f;
    p.ghostLevel = 0.5f;
    p.whisperLevel = 0.4f;
    p.bellLevel = 0.4f;
    p.chainLevel = 0.4f;
    p.symphonyLevel = 0.4f;
    p.organLevel = 0.4f;
    p.heartLevel = 0.4f;
    p.release = 0.04f;
    return p;
}

// Every source but the pianos: nothing draws from the voices' generators while the sources render.
ParameterSnapshot sourcesWithoutPianos()
{
    ParameterSnapshot p = everySourceAndWrell();
    p.pianoLevel = 0.0f;
    p.ghostLevel = 0.0001f; // at the audible level: skipped
    return p;
}

// The drone at level 0 (its oscillators only move on), no air, a moving filter.
ParameterSnapshot silentDroneNoAir()
{
    ParameterSnapshot p;
    p.droneLevel = 0.0f;
    p.airLevel = 0.0f;
    p.wrell = 0.0f;
    p.metalLevel = 0.9f;
    p.envAmount = 0.8f;
    p.attack = 0.002f;
    p.release = 0.03f;
    return p;
}

struct GroupCase
{
    const char* name;
    ParameterSnapshot (*params)();
    int numVoices;
    float rate;
};

struct Bank
{
    std::unique_ptr<Voice[]> voices;

    Bank (float rate) : voices (new Voice[SynthEngine::numVoices])
    {
        for (int i = 0; i < SynthEngine::numVoices; ++i)
            voice (i).prepare (rate, i);
    }

    Voice& voice (int i) { return voices[static_cast<size_t> (i)]; }
};

// A small fixed generator for the events' times, so each case has its own arbitrary ones.
uint32_t nextTime (uint32_t& state, uint32_t range)
{
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % range;
}

VoiceMacros macrosOf (const ParameterSnapshot& p)
{
    const float w = p.wrell;
    return {45.0f * w + 3.0f, 1.6f * w + 0.12f, 1.0f - 0.45f * w, 0.25f * w, 0.3f * w};
}
} // namespace

TEST (VoiceGroup, LanesGiveEachVoiceAloneSummedInOrder)
{
    support::NoDenormals noDenormals;
    const GroupCase cases[] = {
        {"default", defaultProgram, 1, 48000.0f},        {"default", defaultProgram, 2, 44100.0f},
        {"default", defaultProgram, 3, 192000.0f},       {"default", defaultProgram, 4, 48000.0f},
        {"default", defaultProgram, 5, 44100.0f},        {"default", defaultProgram, 6, 48000.0f},
        {"default", defaultProgram, 7, 192000.0f},       {"default", defaultProgram, 8, 48000.0f},
        {"sources", everySourceAndWrell, 3, 48000.0f},   {"sources", everySourceAndWrell, 8, 44100.0f},
        {"sources", everySourceAndWrell, 6, 192000.0f},  {"noPianos", sourcesWithoutPianos, 4, 48000.0f},
        {"noPianos", sourcesWithoutPianos, 7, 44100.0f}, {"silentDrone", silentDroneNoAir, 4, 44100.0f},
        {"silentDrone", silentDroneNoAir, 8, 192000.0f}, {"silentDrone", silentDroneNoAir, 2, 48000.0f},
    };
    for (const auto& c : cases)
    {
        const ParameterSnapshot p = c.params();
        const int length = static_cast<int> (0.25f * c.rate);
        Bank lanes (c.rate), alone (c.rate);
        Stereo laneOut (length), aloneOut (length);
        uint32_t times = static_cast<uint32_t> (c.numVoices * 7919 + static_cast<int> (c.rate));

        // Each voice starts at its own sample; then, at arbitrary samples, one is stolen for
        // another note, and the later half release (with short releases they fall silent and
        // leave the groups before the end).
        struct Event
        {
            int at;
            int voice;
            int kind; // 0 start, 1 steal, 2 release
        };
        std::vector<Event> events;
        for (int v = 0; v < c.numVoices; ++v)
            events.push_back ({static_cast<int> (nextTime (times, static_cast<uint32_t> (length / 4))), v, 0});
        events.push_back ({length / 4 + static_cast<int> (nextTime (times, 4000)), c.numVoices - 1, 1});
        for (int v = c.numVoices / 2; v < c.numVoices; ++v)
            events.push_back (
                {length / 3 + static_cast<int> (nextTime (times, static_cast<uint32_t> (length / 3))), v, 2});
        std::sort (events.begin(), events.end(), [] (const Event& a, const Event& b) { return a.at < b.at; });

        const auto apply = [&] (Voice& voice, const Event& e)
        {
            if (e.kind == 2)
                release (voice);
            else
                voice.startNote (36 + 7 * e.voice + 5 * e.kind, 0.4f + 0.07f * static_cast<float> (e.voice), p);
        };
        int start = 0;
        size_t next = 0;
        while (start < length)
        {
            while (next < events.size() && events[next].at <= start)
            {
                apply (lanes.voice (events[next].voice), events[next]);
                apply (alone.voice (events[next].voice), events[next]);
                ++next;
            }
            const int end = next < events.size() ? std::min (length, events[next].at) : length;
            // The host's block ends too, between the events.
            const int n = std::min (end - start, 512);
            renderSoundingVoices (lanes.voices.get(), SynthEngine::numVoices, laneOut.left.data() + start,
                                  laneOut.right.data() + start, n, p, macrosOf (p));
            for (int v = 0; v < SynthEngine::numVoices; ++v)
                if (!alone.voice (v).isIdle())
                    renderWithWrell (alone.voice (v), aloneOut.left.data() + start, aloneOut.right.data() + start, n,
                                     p);
            start += n;
        }

        SCOPED_TRACE (std::string (c.name) + ", " + std::to_string (c.numVoices) + " voices at " +
                      std::to_string (static_cast<int> (c.rate)) + " Hz");
        EXPECT_GT (rms (aloneOut.left), 1e-4);
        for (int i = 0; i < length; ++i)
        {
            ASSERT_EQ (laneOut.left[static_cast<size_t> (i)], aloneOut.left[static_cast<size_t> (i)]) << "sample " << i;
            ASSERT_EQ (laneOut.right[static_cast<size_t> (i)], aloneOut.right[static_cast<size_t> (i)])
                << "sample " << i;
        }
        for (int v = 0; v < SynthEngine::numVoices; ++v)
        {
            EXPECT_EQ (lanes.voice (v).rng.state, alone.voice (v).rng.state) << "voice " << v;
            EXPECT_EQ (lanes.voice (v).isIdle(), alone.voice (v).isIdle()) << "voice " << v;
        }
    }
}
