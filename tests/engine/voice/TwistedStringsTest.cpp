#include "engine/SourceHarness.h"

#include "engine/voice/TwistedStrings.h"

#include <gtest/gtest.h>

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
              EXPECT_EQ (s.partials[8].gain, 0.0f);
              EXPECT_EQ (s.partials[9].gain, 0.0f);
              for (int i = 0; i < 8; ++i)
                  widest = std::max (widest, std::abs (cents (s.partials[i].increment * rate, f)));
              lowestTremolo = std::min (lowestTremolo, s.tremolo);
          });
    // 3 cents of detune plus at most 15 cents of vibrato; no drift and no sag.
    EXPECT_LE (widest, 18.01);
    EXPECT_GT (widest, 8.0);
    EXPECT_EQ (lowestTremolo, 1.0f);
    EXPECT_FLOAT_EQ (s.bowNoise, 0.02f);
    EXPECT_EQ (s.screech, 0.0f);
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ (s.partials[i].gain, 1.0f) << i;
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
    EXPECT_FLOAT_EQ (s.partials[8].gain, 0.5f);
    EXPECT_FLOAT_EQ (s.partials[9].gain, 0.5f);
    EXPECT_NEAR (lowestTremolo, 0.45f, 0.01f);
    EXPECT_FLOAT_EQ (s.bowNoise, 0.09f);
    // Past 7 s every player has sagged by 108 to 180 cents, give or take spread, wander and vibrato.
    double mean = 0.0;
    for (int i = 0; i < 8; ++i)
        mean += cents (s.partials[i].increment * rate, f) / 8.0;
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
                                   for (const auto& p : s.partials)
                                       largest = std::max (largest, p.increment);
                               });
        EXPECT_LE (largest, 0.45f) << note;
        EXPECT_TRUE (allFinite (out.left) && allFinite (out.right));
    }
}

TEST (TwistedStrings, PlayersComeInAfterTheirOnsetAndAttack)
{
    TwistedStrings s;
    s.startNote (64, noteHz (64), 0.7f);
    for (const auto& p : s.partials)
    {
        EXPECT_LE (p.onsetDelay, 0.03f);
        EXPECT_GE (p.attackTime, 0.07f);
        EXPECT_LE (p.attackTime, 0.19f);
    }
    // All eight players are in after 0.03 + 0.19 s.
    play (s, 0.3f, static_cast<int> (0.23f * rate));
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ (s.partials[i].gain, 1.0f) << i;
}
