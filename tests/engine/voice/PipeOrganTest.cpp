#include "engine/SourceHarness.h"

#include "engine/voice/PipeOrgan.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::sourcetest;

namespace
{
constexpr float rate = 48000.0f;

template <typename Watch>
Stereo play (PipeOrgan& o, float dement, float stops, int numSamples, Watch&& watch)
{
    return drive (
        numSamples, [&] (int length) { o.updateBlock (dement, stops, length); },
        [&] (float& l, float& r) { o.render (l, r); }, watch);
}

Stereo play (PipeOrgan& o, float dement, float stops, int numSamples)
{
    return play (o, dement, stops, numSamples, [] (int) {});
}
} // namespace

TEST (PipeOrgan, StopsBringInThePipesByThreshold)
{
    const struct
    {
        float stops;
        float gains[9];
    } cases[] = {
        {0.0f, {0, 0.8f, 0, 0, 0, 0, 0, 0, 0}},
        {0.12f, {0, 0.8f, 0, 0.15f, 0, 0, 0, 0, 0}},
        {0.5f, {0.4f, 0.8f, 0.6f, 0.45f, 0, 0, 0, 0, 0}},
        {0.8f, {0.6f, 0.8f, 0.6f, 0.45f, 0.3f, 0.25f, 0.2f * 5.0f / 12.0f, 0.5f, 0}},
        {1.0f, {0.6f, 0.8f, 0.6f, 0.45f, 0.3f, 0.25f, 0.2f, 0.5f, 0.45f}},
    };
    for (const auto& c : cases)
    {
        PipeOrgan o;
        o.startNote (60, noteHz (60), 1.0f);
        o.updateBlock (0.5f, c.stops, 16);
        for (int p = 0; p < 9; ++p)
            EXPECT_NEAR (o.pipes[p].gain, c.gains[p], 1e-5f) << "stops " << c.stops << " pipe " << p;
    }
}

TEST (PipeOrgan, LowestStopsSoundTheFluteAtTheNotePitch)
{
    PipeOrgan o;
    o.startNote (57, noteHz (57), 1.0f);
    const auto out = play (o, 0.0f, 0.0f, 24000);
    // Within the 3-cent wobble.
    EXPECT_NEAR (cents (measurePitch (out.left, 8000, 8192, noteHz (57), rate), noteHz (57)), 0.0, 3.5);
}

TEST (PipeOrgan, NoPhaseStepEverExceeds045)
{
    for (int note : {0, 60, 100, 127})
        for (float dement : {0.0f, 1.0f})
        {
            PipeOrgan o;
            o.startNote (note, noteHz (note), 1.0f);
            float largest = 0.0f;
            const auto out = play (o, dement, 1.0f, 8 * 48000,
                                   [&] (int)
                                   {
                                       for (int p = 0; p < 9; ++p)
                                           largest = std::max (largest, o.pipeIncrement (p));
                                       largest = std::max (largest, o.wrongIncrement());
                                   });
            EXPECT_LE (largest, 0.45f) << note;
            EXPECT_TRUE (allFinite (out.left) && allFinite (out.right));
            if (note == 127)
            {
                EXPECT_EQ (largest, 0.45f); // the high ranks are held at the limit
            }
        }
}

TEST (PipeOrgan, NoDementiaMeansNoDetuneSagOrWanderAndASilentWrongPipe)
{
    PipeOrgan o;
    const float f = noteHz (60);
    o.startNote (60, f, 1.0f);
    EXPECT_GE (o.wobbleRate, 5.2f);
    EXPECT_LE (o.wobbleRate, 6.7f);
    float lowTremolo = 1.0f;
    play (o, 0.0f, 1.0f, 10 * 48000,
          [&] (int)
          {
              lowTremolo = std::min (lowTremolo, o.tremolo);
              EXPECT_EQ (o.wrongLevel, 0.0f);
              for (int p = 0; p < 9; ++p)
              {
                  // Every pipe carries the same 3-cent wobble and nothing else.
                  const double c = cents (o.pipeIncrement (p) * rate, pipeFootage[p] * f);
                  ASSERT_LE (std::abs (c), 3.002) << p;
                  ASSERT_NEAR (o.pipeIncrement (p) / pipeFootage[p], o.pipeIncrement (1), 1e-7f) << p;
              }
          });
    EXPECT_GE (lowTremolo, 0.92f - 1e-6f);
    EXPECT_LT (lowTremolo, 0.921f);
}

TEST (PipeOrgan, DementiaSagsDetunesAndSoundsTheWrongPipe)
{
    PipeOrgan o;
    const float f = noteHz (60);
    o.startNote (60, f, 1.0f);
    play (o, 1.0f, 0.0f, 7 * 48000);
    EXPECT_FLOAT_EQ (o.wrongLevel, 0.35f);
    // After 6 s the sag is the full 110 cents, give or take the wobble (31) and the wander (55).
    const double c = cents (o.pipeIncrement (1) * rate, f) - 38.0 * o.pipes[1].detune;
    EXPECT_LT (c, -110.0 + 31.0 + 55.0 + 0.1);
    EXPECT_GT (c, -110.0 - 31.0 - 55.0 - 0.1);
    const double wrong = cents (o.wrongIncrement() * rate, f * (o.sharp ? 1.0595 : 0.9439));
    EXPECT_NEAR (wrong, c, 0.01);
}

TEST (PipeOrgan, ChiffSoundsForEightyMilliseconds)
{
    PipeOrgan o;
    o.startNote (60, noteHz (60), 1.0f);
    play (o, 0.5f, 0.5f, 3839);
    EXPECT_EQ (o.chiffTime, 3839.0f);
    play (o, 0.5f, 0.5f, 100);
    EXPECT_EQ (o.chiffTime, 0.08f * rate);
}

TEST (PipeOrgan, EachRankSoundsOnItsSideWithItsHarmonics)
{
    // Amplitude at one frequency over a second, after the chiff, on each side. A partial that
    // only even pipes make leans left (the right gets 0.35 of it), one that only odd pipes make
    // leans right; at stops 0.34 the principal (pipe 2) is the only rank with a third harmonic.
    auto amplitude = [] (const std::vector<float>& x, double hz)
    {
        const double w = 2.0 * 3.14159265358979323846 * hz / rate;
        double s1 = 0.0, s2 = 0.0;
        for (size_t i = 24000; i < 72000; ++i)
        {
            const double s0 = x[i] + 2.0 * std::cos (w) * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        return std::sqrt (s1 * s1 + s2 * s2 - 2.0 * std::cos (w) * s1 * s2);
    };
    const struct
    {
        float stops;
        double multiple;       // of the note frequency
        double leftOverRight;  // expected
        double harmonicOfRank; // expected amplitude against the rank's fundamental, 0 to skip
    } cases[] = {
        {0.0f, 1.0, 0.35, 0.0},        // pipe 1, the flute at the note, alone
        {0.0f, 2.0, 0.35, 0.06},       // its faint octave
        {0.34f, 3.0, 1.0 / 0.35, 0.0}, // pipe 2's twelfth
        {1.0f, 0.5, 1.0 / 0.35, 0.0},  // pipes 0 and 8, the flute and the reed an octave down
    };
    for (const auto& c : cases)
    {
        PipeOrgan o;
        const int note = 57;
        const double f = noteHz (note);
        o.startNote (note, static_cast<float> (f), 1.0f);
        const auto out = play (o, 0.0f, c.stops, 72000);
        const double l = amplitude (out.left, c.multiple * f);
        const double r = amplitude (out.right, c.multiple * f);
        EXPECT_NEAR (l / r, c.leftOverRight, 0.02 * c.leftOverRight) << c.stops << " at " << c.multiple;
        if (c.harmonicOfRank > 0.0)
        {
            const double fundamental = amplitude (out.right, f);
            EXPECT_NEAR (r / fundamental, c.harmonicOfRank, 0.1 * c.harmonicOfRank) << c.stops << " at " << c.multiple;
        }
    }
}

TEST (PipeOrgan, BlockUpdatesFollowEveryStopsAndDementiaChange)
{
    // One organ playing on through a run of settings against a fresh organ given each setting
    // once: the ranks' gains and the dissonant pipe's level always match, whatever came before.
    const struct
    {
        float stops;
        float dement;
    } steps[] = {{0.5f, 0.2f}, {0.5f, 0.2f}, {1.0f, 0.2f}, {1.0f, 0.9f}, {0.0f, 0.9f}, {0.0f, 0.0f}, {0.7f, 0.0f}};
    PipeOrgan playing;
    playing.startNote (60, noteHz (60), 1.0f);
    for (const auto& s : steps)
    {
        play (playing, s.dement, s.stops, 480);
        PipeOrgan fresh;
        fresh.startNote (60, noteHz (60), 1.0f);
        fresh.updateBlock (s.dement, s.stops, 16);
        for (int p = 0; p < 9; ++p)
            EXPECT_EQ (playing.pipes[p].gain, fresh.pipes[p].gain) << s.stops << " " << s.dement << " pipe " << p;
        EXPECT_EQ (playing.wrongLevel, fresh.wrongLevel) << s.stops << " " << s.dement;
    }
}
