// The two pianos rendered side by side in lanes against each voice's piano rendered alone: the
// same samples and the same draws from each voice's generator, to the bit, for one to four
// voices struck and struck again at arbitrary samples, rendered in calls of any length.

#include "engine/voice/lanes/PianoLanes.h"
#include "engine/SourceHarness.h"
#include "engine/voice/lanes/GhostLanes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace morvane;
using namespace morvane::lanes;
using morvane::sourcetest::noteHz;

namespace
{
// One strike to apply to both banks at a given sample: which voice (an index into both banks,
// below numLanes), the note and velocity passed to startNote, and the amount passed as its fourth
// argument.
struct Strike
{
    int sample;
    int voice;
    int note;
    float velocity;
    float amount; // pianoBreak or ghostBreak
};

// A table row. Strikes are listed in order of sample, and strikes on one sample are all applied
// before that sample renders, because the loop below only ever looks at the next strike not yet
// applied.
struct LaneCase
{
    const char* name;
    float rate;
    int numSamples;
    int callLength; // the group's render calls, also cut at every strike
    std::vector<Strike> strikes;
};

// Binds the test to each voice's piano: the lane type under test, how a strike starts its note,
// and how one sample renders alone, drawing straight from the voice's own generator.
struct Piano
{
    using Lanes = PianoLanes;
    static void strike (Voice& v, const Strike& s)
    {
        v.piano.startNote (s.note, noteHz (s.note), s.velocity, s.amount);
    }
    static void render (Voice& v, float& l, float& r) { v.piano.render (v.rng, l, r); }
};

// The same binding for the ghost piano, so one table of cases runs against both lane types.
struct Ghost
{
    using Lanes = GhostLanes;
    static void strike (Voice& v, const Strike& s)
    {
        v.ghost.startNote (s.note, noteHz (s.note), s.velocity, s.amount);
    }
    static void render (Voice& v, float& l, float& r) { v.ghost.render (v.rng, l, r); }
};

// Every lane's voice is prepared with the rate and its own index, struck or not, so matching
// voices in the two banks start in the same state.
struct Bank
{
    std::unique_ptr<Voice[]> voices{new Voice[numLanes]};

    explicit Bank (float rate)
    {
        for (int i = 0; i < numLanes; ++i)
            voices[static_cast<size_t> (i)].prepare (rate, i);
    }
    Voice& operator[] (int i) { return voices[static_cast<size_t> (i)]; }
};

// Compares bit patterns rather than float values, so -0 and +0 count as different, and a NaN
// matches an identical NaN instead of failing.
uint32_t bitsOfFloat (float x)
{
    uint32_t b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

// Renders the case both ways and stops at the first sample that differs.
template <typename Source>
void expectLanesMatchEachVoiceAlone (const LaneCase& c)
{
    Bank alone (c.rate);
    Bank inLanes (c.rate);
    const ParameterSnapshot p;
    // A voice joins on its first strike and keeps its lane for the rest of the run; striking it
    // again restarts it in place.
    std::vector<int> sounding; // in the order struck first
    size_t nextStrike = 0;
    double energy = 0.0;

    for (int start = 0; start < c.numSamples;)
    {
        while (nextStrike < c.strikes.size() && c.strikes[nextStrike].sample == start)
        {
            const Strike& s = c.strikes[nextStrike++];
            Source::strike (alone[s.voice], s);
            Source::strike (inLanes[s.voice], s);
            if (std::find (sounding.begin(), sounding.end(), s.voice) == sounding.end())
                sounding.push_back (s.voice);
        }
        // A call ends at callLength, at the run's end or at the next strike, whichever comes
        // first. With callLength 100 and strikes at 0, 3 and 41, the calls cover 0 to 3, 3 to 41
        // and 41 to 141.
        int end = std::min (start + c.callLength, c.numSamples);
        if (nextStrike < c.strikes.size())
            end = std::min (end, c.strikes[nextStrike].sample);

        // Before the first strike nothing renders on either side.
        if (!sounding.empty())
        {
            const int count = static_cast<int> (sounding.size());
            // Only the first count lanes are filled. The lane object and the generator copies are
            // made fresh for every call, so any state kept between calls has to return to the
            // voices through store and the copy-back below.
            Voice* group[numLanes] = {};
            Xorshift32 rng[numLanes];
            for (int l = 0; l < count; ++l)
            {
                group[l] = &inLanes[sounding[static_cast<size_t> (l)]];
                rng[l] = group[l]->rng;
            }
            typename Source::Lanes lanes;
            lanes.load (group, count);
            for (int n = start; n < end; ++n)
            {
                // A block update comes at every 16th sample counted from the call's start and is
                // cut at the call's end. A call of 38 samples gets blocks of 16, 16 and 6.
                if ((n - start) % 16 == 0)
                    lanes.updateBlock (p, std::min (16, end - n));
                FloatQuad left, right;
                lanes.render (p, rng, left, right);
                for (int l = 0; l < count; ++l)
                {
                    const int v = sounding[static_cast<size_t> (l)];
                    float expectedL = 0.0f, expectedR = 0.0f;
                    Source::render (alone[v], expectedL, expectedR);
                    energy += static_cast<double> (expectedL) * expectedL;
                    // Each lane's samples, and its generator's state after the sample, must equal
                    // the voice's alone; FAIL returns from the function at the first difference.
                    if (bitsOfFloat (left[l]) != bitsOfFloat (expectedL) ||
                        bitsOfFloat (right[l]) != bitsOfFloat (expectedR) || rng[l].state != alone[v].rng.state)
                    {
                        FAIL() << "voice " << v << " (lane " << l << ") at sample " << n << ": " << left[l] << ", "
                               << right[l] << " in lanes, " << expectedL << ", " << expectedR << " alone";
                    }
                }
            }
            // The generators are copied back after store, so the next call loads each voice where
            // this one stopped.
            lanes.store();
            for (int l = 0; l < count; ++l)
                group[l]->rng = rng[l];
        }
        start = end;
    }
    // Fails if every voice's left channel stayed silent, which would make the comparison empty.
    EXPECT_GT (energy, 0.0) << "the case sounds";
}

std::vector<LaneCase> cases()
{
    // The last case strikes voice 3 first, so lane numbers differ from voice numbers. Its
    // callLength of 7 cuts the update block short in every call.
    return {
        {"one voice", 48000.0f, 6000, 512, {{0, 0, 60, 0.8f, 0.3f}}},
        {"two voices, low key of two strings", 44100.0f, 8000, 333, {{0, 0, 30, 1.0f, 0.0f}, {7, 1, 72, 0.5f, 0.6f}}},
        {"three voices broken hard",
         48000.0f,
         9000,
         100,
         {{0, 0, 45, 0.9f, 1.0f}, {3, 1, 64, 0.3f, 1.0f}, {41, 2, 88, 1.0f, 0.9f}}},
        {"four voices, struck again while sounding",
         48000.0f,
         12000,
         512,
         {{0, 0, 21, 0.7f, 0.5f},
          {5, 1, 50, 1.0f, 0.2f},
          {17, 2, 67, 0.4f, 0.8f},
          {600, 3, 108, 0.9f, 0.4f},
          {3001, 1, 52, 0.6f, 1.0f},
          {5555, 0, 33, 1.0f, 0.7f}}},
        {"four voices at 192 kHz past the clunk",
         192000.0f,
         16000,
         1024,
         {{0, 0, 36, 0.8f, 0.6f}, {1, 1, 59, 0.2f, 0.1f}, {2, 2, 80, 1.0f, 1.0f}, {3, 3, 100, 0.6f, 0.5f}}},
        {"four voices at 44.1 kHz in short calls",
         44100.0f,
         5000,
         7,
         {{0, 3, 40, 1.0f, 1.0f}, {10, 2, 41, 1.0f, 1.0f}, {20, 1, 127, 1.0f, 1.0f}, {1000, 0, 0, 1.0f, 0.5f}}},
    };
}

template <typename Source>
void runTable()
{
    for (const auto& c : cases())
    {
        SCOPED_TRACE (c.name);
        expectLanesMatchEachVoiceAlone<Source> (c);
    }
}
} // namespace

TEST (PianoLanes, EveryVoiceSoundsAsItsPianoAlone) { runTable<Piano>(); }

TEST (GhostLanes, EveryVoiceSoundsAsItsGhostPianoAlone) { runTable<Ghost>(); }
