#include "engine/PlainWalks.h"
#include "engine/VoiceTestSupport.h"
#include "engine/voice/Voice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

using namespace morvane;
using namespace morvane::test;
using namespace morvane::walktest;

namespace
{
// The voice's walks in the order of its lanes: the five drone walks, the pitch walk, the two air walks.
constexpr int walkCount = 8;
constexpr int pitchWalk = 5;

RandomWalk& walkOf (Voice& voice, int lane)
{
    if (lane < Voice::numDroneOscillators)
        return voice.droneDrift[lane];
    return lane == pitchWalk ? voice.pitchDrift : voice.airDrift[lane - pitchWalk - 1];
}

// One sample of the voice's draws, with nothing but its core sounding: the pitch walk, the drone
// walks, the metal's excitation, the air walks, and the air's two noise values while it sounds.
void stepLikeTheVoice (PlainWalks<walkCount>& plain, bool airSounds)
{
    plain.step (pitchWalk);
    for (int j = 0; j < Voice::numDroneOscillators; ++j)
        plain.step (j);
    plain.rng.next();
    plain.step (pitchWalk + 1);
    plain.step (pitchWalk + 2);
    if (airSounds)
    {
        plain.rng.next();
        plain.rng.next();
    }
}
} // namespace

TEST (VoiceRender, DriftWalksEndEverySegmentOnTheSampleThePlainWalksDo)
{
    // The voice's walks against RandomWalks stepped sample by sample in the voice's order of draws,
    // compared to the bit, the generator too, after every call. The drift at its fastest (the
    // macro at 1) and the air at full motion, with the air sounding and silent (its noise draws
    // come between segment ends); the drone is silent, its oscillators moving on all the same. Calls mostly of 480
    // samples, some of other lengths; none divides a segment's length. Now and then one walk, each in turn, is set
    // where one of its steps in the next call lands on exactly 1: the call's first, the 16th or 17th (either side of
    // the voice's block edge), a middle one or its last.
    constexpr int lengths[] = {480, 480, 37, 480, 1, 480, 129, 480, 253, 16, 480, 17, 480, 3};
    for (const float rate : sampleRates)
    {
        int segmentEnds = 0;
        int exactLandings = 0;
        int planted = 0;
        for (const bool airSounds : {false, true})
        {
            auto voice = std::make_unique<Voice>();
            voice->prepare (rate, 3);
            ParameterSnapshot p = droneOnly();
            p.airMotion = 1.0f;
            p.droneLevel = 0.0f;
            p.airLevel = airSounds ? 0.25f : 0.0f;
            const float airBoost = airSounds ? 0.3f : 0.0f;
            auto render = [&] (float* left, float* right, int n)
            { renderVoice (*voice, left, right, n, p, 48.0f, 1.72f, 0.55f, 0.25f, airBoost); };
            std::vector<float> left (480), right (480);
            voice->startNote (57, 1.0f, p);
            render (left.data(), right.data(), 0); // sets the walks' increments and nothing else

            PlainWalks<walkCount> plain;
            for (int l = 0; l < walkCount; ++l)
                plain.walks[l] = walkOf (*voice, l);
            plain.rng = voice->rng;

            const auto total = static_cast<long long> (12.0f * rate);
            const int plantEvery = static_cast<int> (rate / 1200.0f);
            long long done = 0;
            for (size_t call = 0; done < total; ++call)
            {
                const int n = lengths[call % std::size (lengths)];
                done += n;
                if (call % static_cast<size_t> (plantEvery) == 0)
                {
                    const int k = plain.planted;
                    const int lane = k % walkCount;
                    const int at[5] = {1, 16, 17, n / 2 + 1, n};
                    const int steps = std::min (at[static_cast<size_t> ((k / walkCount) % 5)], n);
                    plain.plantLanding (lane, steps, walkOf (*voice, lane).phase);
                    if (HasFatalFailure())
                        return;
                }
                for (int i = 0; i < n; ++i)
                    stepLikeTheVoice (plain, airSounds);
                render (left.data(), right.data(), n);
                for (int l = 0; l < walkCount; ++l)
                {
                    const RandomWalk& w = walkOf (*voice, l);
                    ASSERT_TRUE (sameWalk (w.previous, w.next, w.phase, plain.walks[l]))
                        << "walk " << l << " after call " << call << " (" << n << " samples) at " << rate << " Hz, air "
                        << (airSounds ? "sounding" : "silent");
                }
                ASSERT_EQ (voice->rng.state, plain.rng.state) << "after call " << call << " at " << rate << " Hz";
            }
            segmentEnds += plain.segmentEnds;
            exactLandings += plain.exactLandings;
            planted += plain.planted;
        }
        EXPECT_GE (segmentEnds - planted, 200) << rate;
        EXPECT_GE (exactLandings, planted) << rate;
        EXPECT_GE (planted, 100) << rate;
    }
}
