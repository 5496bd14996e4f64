#include "engine/voice/GhostPiano.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace morvane;

namespace
{
GhostPiano startedGhost (int note, float ghostBreak, float rate = 48000.0f, float velocity = 1.0f)
{
    GhostPiano ghost;
    ghost.sampleRate = rate;
    const float frequency = 440.0f * std::exp2 (static_cast<float> (note - 69) / 12.0f);
    ghost.startNote (note, frequency, velocity, ghostBreak);
    return ghost;
}

double modeFrequency (const GhostMode& mode, double rate)
{
    const double r = std::sqrt (static_cast<double> (mode.b));
    return std::acos (mode.a / (2.0 * r)) * rate / (2.0 * M_PI);
}

// Seconds for the mode to fall by 6.9 nepers (about 60 dB).
double modeDecaySeconds (const GhostMode& mode, double rate)
{
    return -6.9 / (std::log (std::sqrt (static_cast<double> (mode.b))) * rate);
}
} // namespace

TEST (GhostPiano, UnbrokenNoteIsPairsOfSlightlyStretchedPartials)
{
    const auto ghost = startedGhost (69, 0.0f);
    EXPECT_EQ (ghost.modeCount, 24);
    EXPECT_FALSE (ghost.broken);
    EXPECT_EQ (ghost.noiseDepth, 0.0f);
    EXPECT_EQ (ghost.thumpTime, 0.0f);
    EXPECT_EQ (ghost.thumpGain, 0.5f);

    const double baseDecay = std::pow (261.6 / 440.0, 0.45) * 4.0;
    for (int h = 1; h <= 12; ++h)
    {
        const double partial = h * 440.0 * std::sqrt (1.0 + h * h * 0.0003);
        const auto low = ghost.mode (2 * (h - 1));
        const auto high = ghost.mode (2 * (h - 1) + 1);
        // With no break the pair sits 0.3 cents either side of the partial.
        EXPECT_NEAR (modeFrequency (low, 48000.0), partial * std::pow (2.0, -0.3 / 1200.0), partial * 2e-5) << h;
        EXPECT_NEAR (modeFrequency (high, 48000.0), partial * std::pow (2.0, 0.3 / 1200.0), partial * 2e-5) << h;
        EXPECT_EQ (low.pan, 0.35f);
        EXPECT_EQ (high.pan, 0.65f);
        EXPECT_NEAR (modeDecaySeconds (low, 48000.0), baseDecay / (1.0 + 0.45 * (h - 1)), 0.01 * baseDecay) << h;
        EXPECT_EQ (low.y2, 0.0f);
        const double amp = std::pow (h, -0.9); // full velocity
        EXPECT_NEAR (low.y1, amp * std::sin (2.0 * M_PI * modeFrequency (low, 48000.0) / 48000.0), 1e-4) << h;
    }
}

TEST (GhostPiano, PartialsStopBelowTheLimitAndOnlyTheThumpIsLeft)
{
    const struct
    {
        int note;
        float rate;
        int32_t modes;
    } cases[] = {
        {127, 48000.0f, 2}, // the second partial, 25 kHz, is past 0.42 x the rate
        {108, 48000.0f, 8}, // 4186 Hz: four partials below 20160 Hz
        {127, 22050.0f, 0}, // not even the fundamental fits
        {40, 48000.0f, 24},
    };
    for (const auto& c : cases)
        EXPECT_EQ (startedGhost (c.note, 0.0f, c.rate).modeCount, c.modes) << c.note << " at " << c.rate;

    auto ghost = startedGhost (127, 0.0f, 22050.0f);
    Xorshift32 rng;
    rng.seed (99);
    double early = 0.0;
    float l = 0.0f, r = 0.0f;
    for (int i = 0; i < 1103; ++i) // thumpTime < 0.05 x 22050 holds for 1103 samples
    {
        ghost.render (rng, l, r);
        early += std::fabs (l);
        EXPECT_EQ (l, r);
    }
    EXPECT_GT (early, 0.0);
    ghost.render (rng, l, r);
    EXPECT_EQ (l, 0.0f);
    EXPECT_EQ (r, 0.0f);
}

TEST (GhostPiano, BreakDetunesBreaksAndDeadens)
{
    // Over many notes a full break must detune, break some notes and leave modes below the limit.
    int brokenNotes = 0;
    bool detuned = false;
    for (int note = 30; note < 100; ++note)
    {
        const auto ghost = startedGhost (note, 1.0f);
        brokenNotes += ghost.broken ? 1 : 0;
        EXPECT_GE (ghost.noiseDepth, 0.15f);
        EXPECT_LT (ghost.noiseDepth, 0.5f);
        EXPECT_EQ (ghost.thumpGain, ghost.broken ? 1.0f : 0.5f);
        EXPECT_EQ (ghost.modeCount % 2, 0);
        const double f = 440.0 * std::pow (2.0, (note - 69) / 12.0);
        // Pairs spread by 14.6 cents +- 6 around a partial detuned by up to 45 cents and stretched by 2.9.
        const double first = 0.5 * (modeFrequency (ghost.mode (0), 48000.0) + modeFrequency (ghost.mode (1), 48000.0));
        EXPECT_NEAR (1200.0 * std::log2 (first / f), 2.85, 45.1) << note;
        detuned = detuned || std::fabs (1200.0 * std::log2 (first / f)) > 5.0;
        const double spread =
            1200.0 * std::log2 (modeFrequency (ghost.mode (1), 48000.0) / modeFrequency (ghost.mode (0), 48000.0));
        EXPECT_NEAR (spread, 14.6, 6.01) << note;
    }
    EXPECT_TRUE (detuned);
    EXPECT_GT (brokenNotes, 0);
    EXPECT_LT (brokenNotes, 40);
}

TEST (GhostPiano, ANewNoteSoundsAtOnceWhereverTheOldOneWasStopped)
{
    // However far into the old note the new one comes, what follows is the new note alone: the
    // same as a ghost that never played, given the thump filter's state, which a note carries on.
    for (const int played : {1, 5, 15, 16, 17, 40})
    {
        auto retriggered = startedGhost (57, 0.5f);
        Xorshift32 rng;
        rng.seed (7);
        float l = 0.0f, r = 0.0f;
        for (int i = 0; i < played; ++i)
            retriggered.render (rng, l, r);

        GhostPiano fresh;
        fresh.sampleRate = retriggered.sampleRate;
        fresh.thumpFilter = retriggered.thumpFilter;
        const float frequency = 440.0f * std::exp2 (static_cast<float> (64 - 69) / 12.0f);
        retriggered.startNote (64, frequency, 0.8f, 0.3f);
        fresh.startNote (64, frequency, 0.8f, 0.3f);

        auto freshRng = rng;
        for (int i = 0; i < 100; ++i)
        {
            float fl = 0.0f, fr = 0.0f;
            retriggered.render (rng, l, r);
            fresh.render (freshRng, fl, fr);
            ASSERT_EQ (l, fl) << played << " samples played, sample " << i;
            ASSERT_EQ (r, fr) << played << " samples played, sample " << i;
        }
    }
}
