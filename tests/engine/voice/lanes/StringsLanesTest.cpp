// The strings of two to four voices side by side in lanes give each voice's strings rendered
// alone, to the bit: voices joining the group, a change of twist, a note struck again and the
// drift walks ending their segments (their draws) on the way.

#include "engine/voice/lanes/StringsLanes.h"
#include "engine/SourceHarness.h"
#include "engine/voice/lanes/GroupDrive.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::lanetest;

namespace
{
struct StringsCase
{
    int numVoices;
    float rate;
    float twist;      // for the first calls
    float laterTwist; // from the third call on
    int note;         // of the first voice; the others above it
};

void startStrings (Voices& voices, int v, int note, float velocity)
{
    voices[v].strings.startNote (note, sourcetest::noteHz (note), velocity);
}

// Every player's walk ends its segment within the next few hundred samples, each at its own.
void nearSegmentEnds (Voices& voices, int v)
{
    auto& lanes = voices[v].strings.lanes;
    for (int i = 0; i < TwistedStrings::numPlayers; ++i)
        lanes.walkPhase[i] = 1.0f - static_cast<float> (23 * i + 7) * lanes.walkIncrement[i];
}
} // namespace

TEST (StringsLanes, GiveEachVoiceAlone)
{
    support::NoDenormals noDenormals;
    const StringsCase cases[] = {
        {1, 48000.0f, 0.0f, 0.6f, 60},  {2, 44100.0f, 0.3f, 1.0f, 31}, {3, 192000.0f, 0.8f, 0.1f, 48},
        {4, 48000.0f, 1.0f, 0.0f, 36},  {4, 44100.0f, 0.5f, 0.9f, 70}, {2, 192000.0f, 0.0f, 0.0f, 55},
        {3, 44100.0f, 0.25f, 0.7f, 40},
    };
    const auto update = [] (Voice& v, const ParameterSnapshot& p, int blockLength)
    { v.strings.updateBlock (p.symphonyTwist, blockLength); };
    const auto render = [] (Voice& v, const ParameterSnapshot&, float& l, float& r) { v.strings.render (l, r); };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.numVoices) + " voices at " + std::to_string (static_cast<int> (c.rate)) +
                      " Hz, twist " + std::to_string (c.twist) + " then " + std::to_string (c.laterTwist));
        Voices inLanes (c.rate), alone (c.rate);
        for (Voices* voices : {&inLanes, &alone})
            for (int v = 0; v < c.numVoices; ++v)
                startStrings (*voices, v, c.note + 7 * v, 0.5f + 0.15f * static_cast<float> (v));

        lanes::StringsLanes group;
        ParameterSnapshot p;
        p.symphonyTwist = c.twist;
        // The last voice joins the group with the second call (a lone voice is a group of one).
        const int first = std::max (1, c.numVoices - 1);
        struct Call
        {
            int voices, length;
        };
        const Call calls[] = {
            {first, 37}, {c.numVoices, 16}, {c.numVoices, 3001}, {c.numVoices, 5}, {c.numVoices, 9000}};
        for (int k = 0; k < 5; ++k)
        {
            if (k == 2)
            {
                p.symphonyTwist = c.laterTwist;
                for (Voices* voices : {&inLanes, &alone})
                    for (int v = 0; v < c.numVoices; ++v)
                        nearSegmentEnds (*voices, v);
            }
            if (k == 4) // struck again in the middle of its note
                for (Voices* voices : {&inLanes, &alone})
                    startStrings (*voices, c.numVoices - 1, c.note + 3, 0.9f);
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
            const TwistedStrings& s = inLanes[v].strings;
            const TwistedStrings& a = alone[v].strings;
            EXPECT_EQ (s.rng.state, a.rng.state) << "voice " << v;
            for (int i = 0; i < TwistedStrings::numPlayers; ++i)
            {
                EXPECT_EQ (s.lanes.phase[i], a.lanes.phase[i]) << "voice " << v << ", player " << i;
                EXPECT_EQ (s.lanes.walkNext[i], a.lanes.walkNext[i]) << "voice " << v << ", player " << i;
            }
        }
    }
}
