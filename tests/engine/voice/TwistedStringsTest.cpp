#include "engine/PlainWalks.h"
#include "engine/SourceHarness.h"

#include "engine/blocks/RandomWalk.h"
#include "engine/voice/TwistedStrings.h"

#include <gtest/gtest.h>

#include <iterator>

using namespace morvane;
using namespace morvane::sourcetest;

namespace
{
constexpr float rate = 48000.0f;

template <typename Watch>
Stereo play (TwistedStrings& s, float twist, int numSamples, Watch&& watch)
{
    return drive (
        numSamples, [&] (int length) { s.updateBlock (twist, length); }, [&] (float& l, float& r) { s.render (l, r); },
        watch);
}

Stereo play (TwistedStrings& s, float twist, int numSamples)
{
    return play (s, twist, numSamples, [] (int) {});
}
} // namespace

TEST (TwistedStrings, NoTwistKeepsTheDissonantPlayersSilentAndTheEnsembleTight)
{
    TwistedStrings s;
    const float f = noteHz (60);
    s.startNote (60, f, 1.0f);
    double widest = 0.0;
    float lowestTremolo = 1.0f;
    play (s, 0.0f, 10 * 48000,
          [&] (int)
          {
              EXPECT_EQ (s.lanes.gain[8], 0.0f);
              EXPECT_EQ (s.lanes.gain[9], 0.0f);
              for (int i = 0; i < 8; ++i)
                  widest = std::max (widest, std::abs (cents (s.lanes.increment[i] * rate, f)));
              lowestTremolo = std::min (lowestTremolo, s.tremolo);
          });
    // 3 cents of detune plus at most 15 cents of vibrato; no drift and no sag.
    EXPECT_LE (widest, 18.01);
    EXPECT_GT (widest, 8.0);
    EXPECT_EQ (lowestTremolo, 1.0f);
    EXPECT_FLOAT_EQ (s.bowNoise, 0.02f);
    EXPECT_EQ (s.screech, 0.0f);
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ (s.lanes.gain[i], 1.0f) << i;
}

TEST (TwistedStrings, NoTwistSilencesTheSemitoneAndTritoneInTheSound)
{
    // Energy at the semitone and the tritone above the note, against the note itself.
    auto dissonance = [] (float twist)
    {
        TwistedStrings s;
        const int note = 57;
        s.startNote (note, noteHz (note), 1.0f);
        const auto out = play (s, twist, 3 * 48000);
        auto level = [&] (double hz)
        {
            const double w = 2.0 * 3.14159265358979323846 * hz / rate;
            double s1 = 0.0, s2 = 0.0;
            for (size_t i = 48000; i < out.left.size(); ++i)
            {
                const double s0 = out.left[i] + 2.0 * std::cos (w) * s1 - s2;
                s2 = s1;
                s1 = s0;
            }
            return std::sqrt (s1 * s1 + s2 * s2 - 2.0 * std::cos (w) * s1 * s2);
        };
        const double f = noteHz (note);
        return (level (f * 1.0595) + level (f * 1.4142)) / level (f);
    };
    EXPECT_LT (dissonance (0.0f), 0.05);
    EXPECT_GT (dissonance (1.0f), 4.0 * dissonance (0.0f));
}

TEST (TwistedStrings, FullTwistSpreadsSagsAndBringsInTheDissonantPlayersAtHalfLevel)
{
    TwistedStrings s;
    const float f = noteHz (60);
    s.startNote (60, f, 1.0f);
    float lowestTremolo = 1.0f;
    play (s, 1.0f, 8 * 48000, [&] (int) { lowestTremolo = std::min (lowestTremolo, s.tremolo); });
    EXPECT_FLOAT_EQ (s.lanes.gain[8], 0.5f);
    EXPECT_FLOAT_EQ (s.lanes.gain[9], 0.5f);
    EXPECT_NEAR (lowestTremolo, 0.45f, 0.01f);
    EXPECT_FLOAT_EQ (s.bowNoise, 0.09f);
    // Past 7 s every player has sagged by 108 to 180 cents, give or take spread, wander and vibrato.
    double mean = 0.0;
    for (int i = 0; i < 8; ++i)
        mean += cents (s.lanes.increment[i] * rate, f) / 8.0;
    EXPECT_LT (mean, -108.0 + 41.0 + 110.0);
    EXPECT_GT (mean, -180.0 - 41.0 - 110.0 - 48.0);
    EXPECT_LT (mean, -30.0);
}

TEST (TwistedStrings, BodyRegisterFollowsTheNoteRange)
{
    const struct
    {
        int note;
        float bodyRegister;
    } cases[] = {{0, 0.5f}, {42, 0.5f}, {43, 0.72f}, {54, 0.72f}, {55, 1.0f}, {127, 1.0f}};
    for (const auto& c : cases)
    {
        TwistedStrings s;
        s.startNote (c.note, noteHz (c.note), 1.0f);
        EXPECT_EQ (s.bodyRegister, c.bodyRegister) << c.note;
    }
}

TEST (TwistedStrings, NoPhaseStepEverExceeds045)
{
    for (int note : {96, 127})
    {
        TwistedStrings s;
        s.startNote (note, noteHz (note), 1.0f);
        float largest = 0.0f;
        const auto out = play (s, 1.0f, 4 * 48000,
                               [&] (int)
                               {
                                   for (int i = 0; i < TwistedStrings::numPlayers; ++i)
                                       largest = std::max (largest, s.lanes.increment[i]);
                               });
        EXPECT_LE (largest, 0.45f) << note;
        EXPECT_TRUE (allFinite (out.left) && allFinite (out.right));
    }
}

TEST (TwistedStrings, PlayersComeInAfterTheirOnsetAndAttack)
{
    TwistedStrings s;
    s.startNote (64, noteHz (64), 0.7f);
    for (int i = 0; i < TwistedStrings::numPlayers; ++i)
    {
        EXPECT_LE (s.lanes.onsetDelay[i], 0.03f);
        EXPECT_GE (s.lanes.attackTime[i], 0.07f);
        EXPECT_LE (s.lanes.attackTime[i], 0.19f);
    }
    // All eight players are in after 0.03 + 0.19 s.
    play (s, 0.3f, static_cast<int> (0.23f * rate));
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ (s.lanes.gain[i], 1.0f) << i;
}

TEST (TwistedStrings, DriftWalksStepAtTheSampleRateAndDrawInPlayerOrder)
{
    // Each player's walk against a RandomWalk stepped as the block update describes: advanced
    // once, then stepped for the rest of the block, player by player, all drawing from the
    // strings' generator; some blocks short. With the rates drawn at the note start, 40 s so
    // that every walk ends several segments; then with every walk at one fast rate, so that
    // they all end their segments in the same blocks and the order of the draws shows.
    for (const float sharedIncrement : {0.0f, 1.0f / 4000.0f})
    {
        TwistedStrings s;
        s.startNote (50, noteHz (50), 1.0f);
        RandomWalk walks[TwistedStrings::numPlayers];
        for (int i = 0; i < TwistedStrings::numPlayers; ++i)
        {
            if (sharedIncrement > 0.0f)
                s.lanes.walkIncrement[i] = sharedIncrement;
            walks[i].increment = s.lanes.walkIncrement[i];
        }
        Xorshift32 rng = s.rng;
        int segmentsEnded = 0;
        for (int block = 0; block < 40 * 3000; ++block)
        {
            const int length = block % 7 == 3 ? 1 + block % 16 : 16;
            for (auto& walk : walks)
            {
                const float before = walk.phase;
                walk.advance (rng);
                for (int k = 1; k < length; ++k)
                    walk.step (rng);
                segmentsEnded += walk.phase < before;
            }
            s.updateBlock (1.0f, length);
            ASSERT_EQ (s.rng.state, rng.state) << "block " << block << " shared " << sharedIncrement;
            for (int i = 0; i < TwistedStrings::numPlayers; ++i)
            {
                ASSERT_EQ (s.lanes.walkPhase[i], walks[i].phase) << "player " << i << " block " << block;
                ASSERT_EQ (s.lanes.walkPrevious[i], walks[i].previous) << "player " << i << " block " << block;
                ASSERT_EQ (s.lanes.walkNext[i], walks[i].next) << "player " << i << " block " << block;
            }
        }
        EXPECT_GT (segmentsEnded, 30) << sharedIncrement;
    }
}

TEST (TwistedStrings, DriftValueIsTheWalksValueAfterTheBlocksFirstStep)
{
    // Each player's drift value against RandomWalk advanced once and then stepped for the rest of
    // the block, block by block, with the walk rates drawn at the note start. Most segment ends
    // fall after a block's first step; the value must still come from the segment that step lies
    // in. Block lengths mostly 16, some shorter, none a divisor of a segment's length.
    constexpr int lengths[] = {16, 16, 13, 16, 16, 16, 5, 16, 1, 16, 9, 16, 16, 15};
    for (const float sampleRate : {44100.0f, 48000.0f, 192000.0f})
    {
        TwistedStrings s;
        s.sampleRate = sampleRate;
        s.startNote (62, noteHz (62), 1.0f);
        RandomWalk walks[TwistedStrings::numPlayers];
        for (int i = 0; i < TwistedStrings::numPlayers; ++i)
            walks[i].increment = s.lanes.walkIncrement[i];
        Xorshift32 rng = s.rng;
        int segmentsEnded = 0;
        int endsAfterTheFirstStep = 0;
        const long long total = static_cast<long long> (160.0f * sampleRate);
        long long done = 0;
        for (size_t block = 0; done < total; ++block)
        {
            const int length = lengths[block % std::size (lengths)];
            done += length;
            float expected[TwistedStrings::numPlayers];
            for (int i = 0; i < TwistedStrings::numPlayers; ++i)
            {
                auto& walk = walks[i];
                const float before = walk.phase;
                expected[i] = walk.advance (rng);
                const float afterFirst = walk.phase;
                for (int k = 1; k < length; ++k)
                    walk.step (rng);
                segmentsEnded += walk.phase < before;
                endsAfterTheFirstStep += walk.phase < before && afterFirst >= before;
            }
            alignas (16) float value[StringLanes::size];
            s.stepDrift (length, value);
            ASSERT_EQ (s.rng.state, rng.state) << "block " << block << " at " << sampleRate;
            // The lanes take the cosine from another kernel; the two agree to a few float steps.
            for (int i = 0; i < TwistedStrings::numPlayers; ++i)
                ASSERT_NEAR (value[i], expected[i], 1.0e-6f)
                    << "player " << i << " block " << block << " at " << sampleRate;
            EXPECT_EQ (value[10], 0.0f);
            EXPECT_EQ (value[11], 0.0f);
        }
        EXPECT_GE (segmentsEnded, 200) << sampleRate;
        EXPECT_GE (endsAfterTheFirstStep, 150) << sampleRate;
    }
}

TEST (TwistedStrings, DriftWalksLandingOnExactlyOneEndTheSegmentOnThatStep)
{
    // As above, with one walk in turn set now and then where a step of the next block lands on
    // exactly 1: the block's first step, a middle one or its last (where the lanes look at the
    // last phase alone to find the walks that end a segment).
    constexpr int lengths[] = {16, 16, 13, 16, 16, 16, 5, 16, 1, 16, 9, 16, 16, 15};
    constexpr int players = TwistedStrings::numPlayers;
    for (const float sampleRate : walktest::sampleRates)
    {
        TwistedStrings s;
        s.sampleRate = sampleRate;
        s.startNote (62, noteHz (62), 1.0f);
        walktest::PlainWalks<players> plain;
        for (int i = 0; i < players; ++i)
            plain.walks[i].increment = s.lanes.walkIncrement[i];
        plain.rng = s.rng;
        for (size_t block = 0; plain.segmentEnds < 300; ++block)
        {
            const int length = lengths[block % std::size (lengths)];
            if (block % 8 == 0)
            {
                const int k = plain.planted;
                const int at[3] = {1, length / 2 + 1, length};
                plain.plantLanding (k % players, at[static_cast<size_t> ((k / players) % 3)],
                                    s.lanes.walkPhase[k % players]);
                ASSERT_FALSE (HasFatalFailure());
            }
            float expected[players];
            for (int i = 0; i < players; ++i)
            {
                expected[i] = plain.advance (i);
                for (int k = 1; k < length; ++k)
                    plain.step (i);
            }
            alignas (16) float value[StringLanes::size];
            s.stepDrift (length, value);
            for (int i = 0; i < players; ++i)
            {
                ASSERT_TRUE (walktest::sameWalk (s.lanes.walkPrevious[i], s.lanes.walkNext[i], s.lanes.walkPhase[i],
                                                 plain.walks[i]))
                    << "player " << i << " block " << block << " at " << sampleRate;
                // The lanes take the cosine from another kernel; the two agree to a few float steps.
                ASSERT_NEAR (value[i], expected[i], 1.0e-6f)
                    << "player " << i << " block " << block << " at " << sampleRate;
            }
            ASSERT_EQ (s.rng.state, plain.rng.state) << "block " << block << " at " << sampleRate;
        }
        EXPECT_GE (plain.exactLandings, plain.planted) << sampleRate;
        EXPECT_GE (plain.planted, 250) << sampleRate;
    }
}
