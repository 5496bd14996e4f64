#pragma once

// Drives a layered source's lane form the way a voice group does (load, a block update at the
// start of every 16 samples of a render call, a render per sample, store), beside each voice's
// source driven alone, and compares every voice's samples bit for bit. Render calls of uneven
// lengths split the control blocks where a host's blocks would; between calls voices restart
// and the parameters move.

#include "engine/voice/Voice.h"
#include "engine/voice/lanes/LaneCount.h"
#include "support/NoDenormals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace morvane::lanetest
{
struct LaneCase
{
    const char* name;
    int numVoices;
    float rate;
    ParameterSnapshot (*params)();
    float seconds;
};

// The voices of one side, prepared and started alike on both.
struct VoiceBank
{
    std::unique_ptr<Voice[]> voices;
    Voice* pointers[lanes::numLanes] = {};

    explicit VoiceBank (float rate) : voices (new Voice[lanes::numLanes])
    {
        for (int v = 0; v < lanes::numLanes; ++v)
        {
            voices[static_cast<size_t> (v)].prepare (rate, v);
            pointers[v] = &voices[static_cast<size_t> (v)];
        }
    }

    Voice& operator[] (int v) { return voices[static_cast<size_t> (v)]; }
};

inline int noteOf (int voice, int start) { return 31 + 9 * voice + 5 * start; }

// Alone: update (voice, params, blockLength) and render (voice, params, left, right) on one voice.
// vary (params, call) moves the parameters before render call 'call'.
template <typename Lanes, typename Update, typename Render, typename Vary>
void expectEachVoiceAlone (const LaneCase& c, Update&& update, Render&& render, Vary&& vary)
{
    support::NoDenormals noDenormals;
    SCOPED_TRACE (std::string (c.name) + ", " + std::to_string (c.numVoices) + " voices at " +
                  std::to_string (static_cast<int> (c.rate)) + " Hz");
    ParameterSnapshot p = c.params();
    VoiceBank inLanes (c.rate), alone (c.rate);
    const auto start = [&] (int v, int count)
    {
        const float velocity = 0.35f + 0.2f * static_cast<float> (v);
        inLanes[v].startNote (noteOf (v, count), velocity, p);
        alone[v].startNote (noteOf (v, count), velocity, p);
    };
    for (int v = 0; v < c.numVoices; ++v)
        start (v, 0);

    auto laneSource = std::make_unique<Lanes>();
    Xorshift32 voiceRng[lanes::numLanes];
    const int length = static_cast<int> (c.seconds * c.rate);
    const int callLengths[] = {512, 37, 300, 16, 1, 999, 128, 83};
    int done = 0;
    int restarts = 0;
    double energy = 0.0;
    for (int call = 0; done < length; ++call)
    {
        // At each quarter of the length one voice restarts, in turn, mid-sound.
        if (done >= (restarts + 1) * (length / 4))
        {
            ++restarts;
            start (restarts % c.numVoices, restarts);
        }
        vary (p, call);
        const int n = std::min (length - done, callLengths[call % 8]);

        std::vector<float> laneL (static_cast<size_t> (n * lanes::numLanes));
        std::vector<float> laneR (laneL.size());
        laneSource->load (inLanes.pointers, c.numVoices);
        for (int b = 0; b < n; b += 16)
        {
            const int blockLength = std::min (16, n - b);
            laneSource->updateBlock (p, blockLength);
            for (int i = b; i < b + blockLength; ++i)
            {
                FloatQuad l, r;
                laneSource->render (p, voiceRng, l, r);
                alignas (16) float lv[lanes::numLanes], rv[lanes::numLanes];
                storeQuad (lv, l);
                storeQuad (rv, r);
                std::copy (lv, lv + lanes::numLanes, laneL.begin() + i * lanes::numLanes);
                std::copy (rv, rv + lanes::numLanes, laneR.begin() + i * lanes::numLanes);
            }
        }
        laneSource->store();

        for (int v = 0; v < c.numVoices; ++v)
        {
            for (int b = 0; b < n; b += 16)
            {
                const int blockLength = std::min (16, n - b);
                update (alone[v], p, blockLength);
                for (int i = b; i < b + blockLength; ++i)
                {
                    float l = 0.0f, r = 0.0f;
                    render (alone[v], p, l, r);
                    energy += static_cast<double> (l) * l;
                    const size_t at = static_cast<size_t> (i * lanes::numLanes + v);
                    ASSERT_EQ (laneL[at], l) << "voice " << v << ", sample " << done + i;
                    ASSERT_EQ (laneR[at], r) << "voice " << v << ", sample " << done + i;
                }
            }
        }
        done += n;
    }
    // The source sounded, so the comparison compared something.
    EXPECT_GT (energy / (length * c.numVoices), 1e-8);
}
} // namespace morvane::lanetest
