// The organs of two to four voices side by side in lanes give each voice's organ rendered alone,
// to the bit: voices joining the group, the chiff of some voices and not others, the stops
// bringing in the reeds, the dementia changing and the wander ending its segments (its draws).

#include "engine/voice/lanes/OrganLanes.h"
#include "engine/SourceHarness.h"
#include "engine/voice/lanes/GroupDrive.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::lanetest;

namespace
{
struct OrganCase
{
    int numVoices;
    float rate;
    float stops, laterStops; // the later ones from the third call on
    float dement, laterDement;
    int note; // of the first voice; the others above it
};

void startOrgan (Voices& voices, int v, int note, float velocity)
{
    voices[v].organ.startNote (note, sourcetest::noteHz (note), velocity);
}
} // namespace

TEST (OrganLanes, GiveEachVoiceAlone)
{
    support::NoDenormals noDenormals;
    const OrganCase cases[] = {
        {1, 48000.0f, 0.5f, 1.0f, 0.0f, 0.7f, 60},  {2, 44100.0f, 1.0f, 0.3f, 0.4f, 1.0f, 31},
        {3, 192000.0f, 0.7f, 0.9f, 1.0f, 0.0f, 48}, {4, 48000.0f, 0.1f, 1.0f, 0.6f, 0.6f, 36},
        {4, 44100.0f, 0.9f, 0.6f, 0.2f, 0.9f, 72},  {2, 192000.0f, 0.45f, 0.45f, 0.0f, 0.0f, 55},
        {3, 44100.0f, -0.3f, 0.8f, 0.5f, 0.3f, 40},
    };
    const auto update = [] (Voice& v, const ParameterSnapshot& p, int blockLength)
    { v.organ.updateBlock (p.organDement, p.organStops, blockLength); };
    const auto render = [] (Voice& v, const ParameterSnapshot&, float& l, float& r) { v.organ.render (l, r); };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.numVoices) + " voices at " + std::to_string (static_cast<int> (c.rate)) +
                      " Hz, stops " + std::to_string (c.stops) + " then " + std::to_string (c.laterStops) +
                      ", dementia " + std::to_string (c.dement) + " then " + std::to_string (c.laterDement));
        Voices inLanes (c.rate), alone (c.rate);
        for (Voices* voices : {&inLanes, &alone})
            for (int v = 0; v < c.numVoices; ++v)
                startOrgan (*voices, v, c.note + 7 * v, 0.5f + 0.15f * static_cast<float> (v));

        lanes::OrganLanes group;
        ParameterSnapshot p;
        p.organStops = c.stops;
        p.organDement = c.dement;
        // The last voice joins the group with the second call (a lone voice is a group of one);
        // the chiffs end within the third.
        const int first = std::max (1, c.numVoices - 1);
        struct Call
        {
            int voices, length;
        };
        const Call calls[] = {{first, 37},
                              {c.numVoices, 16},
                              {c.numVoices, static_cast<int> (0.09f * c.rate)},
                              {c.numVoices, 5},
                              {c.numVoices, 9000}};
        for (int k = 0; k < 5; ++k)
        {
            if (k == 2)
            {
                p.organStops = c.laterStops;
                p.organDement = c.laterDement;
                for (Voices* voices : {&inLanes, &alone})
                    for (int v = 0; v < c.numVoices; ++v) // the wander ends its segment soon
                        (*voices)[v].organ.drift.phase =
                            1.0f - static_cast<float> (200 + 300 * v) * (*voices)[v].organ.drift.increment;
            }
            if (k == 4) // struck again: its chiff sounds alone
                for (Voices* voices : {&inLanes, &alone})
                    startOrgan (*voices, c.numVoices - 1, c.note + 3, 0.9f);
            const CallResult result =
                renderCall (group, inLanes, alone, calls[k].voices, p, calls[k].length, update, render);
            ASSERT_EQ (result.mismatch, "") << "call " << k;
            if (k == 4)
            {
                EXPECT_GT (result.peak, 0.01f);
            }
        }
        for (int v = 0; v < c.numVoices; ++v)
        {
            const PipeOrgan& o = inLanes[v].organ;
            const PipeOrgan& a = alone[v].organ;
            EXPECT_EQ (o.rng.state, a.rng.state) << "voice " << v;
            EXPECT_EQ (o.chiffTime, a.chiffTime) << "voice " << v;
            for (int i = 0; i < morvane::OrganLanes::size; ++i)
                EXPECT_EQ (o.lanes.phase[i], a.lanes.phase[i]) << "voice " << v << ", pipe " << i;
            for (int r = 0; r < 2; ++r)
            {
                EXPECT_EQ (o.reeds.sawPhase[r], a.reeds.sawPhase[r]) << "voice " << v << ", reed " << r;
                EXPECT_EQ (o.reeds.phase[r], a.reeds.phase[r]) << "voice " << v << ", reed " << r;
            }
        }
    }
}
