/*
 * Checks the bell voice through the state it exposes. startNote (note, Hz, velocity, sinister)
 * fills ratios and the BellPartials arrays, where each partial has a per-sample rotation step (c,
 * s), an offset, an amplitude and a state (re, im). The tests read these arrays directly, and ring
 * plays the voice forward so they can be read again later in the note.
 */
#include "engine/SourceHarness.h"

#include "engine/voice/HellsBells.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::sourcetest;

namespace
{
constexpr float rate = 48000.0f;

// Calls updateBlock once per block and render once per sample and returns the stereo output; the
// tests also use it just to move the voice forward in time.
Stereo ring (HellsBells& b, int numSamples)
{
    return drive (
        numSamples, [&] (int length) { b.updateBlock (length); }, [&] (float& l, float& r) { b.render (l, r); });
}

// The frequency a partial rotates at, from its phase step.
double partialHz (const BellPartials& p, int k)
{
    // The step (c, s) turns by atan2 (s, c) radians each sample, so 0.01 rad at 48 kHz is 0.01 x
    // 48000 / 2π ≈ 76.4 Hz; the reading only holds below half the rate.
    return std::atan2 (p.s[k], p.c[k]) * rate / (2.0 * 3.14159265358979323846);
}
} // namespace

TEST (HellsBells, SinisterSetsRatiosHumSagAndBeats)
{
    const struct
    {
        float sinister;
        const float* ratios;
        float detune, beatLow, beatHigh, humAmp, sagSemitones;
    } cases[] = {
        {0.0f, bellRatiosClean, 0.003f, 0.25f, 1.35f, 0.0f, 0.0f},
        {1.0f, bellRatiosSinister, 0.023f, 1.125f, 6.075f, 0.45f, 1.2f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sinister);
        float beatLow = 1e9f, beatHigh = 0.0f;
        for (int note = 36; note < 96; ++note)
        {
            HellsBells b;
            const float f = noteHz (note);
            b.startNote (note, f, 1.0f, c.sinister);
            for (int i = 0; i < 12; ++i)
            {
                // The allowed spread is the ratio times the detune fraction, widened slightly for
                // rounding: a ratio of 2 with detune 0.003 may sit 0.006 off.
                EXPECT_NEAR (b.ratios[i], c.ratios[i], c.ratios[i] * c.detune * 1.0001f) << i;
                // Partial 2i keeps its pair's plain frequency, with offset 0 as checked below,
                // while 2i+1 carries the beat; the loop gathers the smallest and largest beat over
                // all pairs of all notes.
                const float beat = b.partials.offsetHz[2 * i + 1];
                beatLow = std::min (beatLow, beat);
                beatHigh = std::max (beatHigh, beat);
                EXPECT_EQ (b.partials.offsetHz[2 * i], 0.0f);
            }
            // Pair 11 is the sinister hum two octaves down; the clean bell has none of it.
            EXPECT_FLOAT_EQ (b.partials.amp[22], 0.62f * c.humAmp);
            EXPECT_FLOAT_EQ (b.partials.amp[23], 0.38f * c.humAmp);
            EXPECT_EQ (b.partials.im[22] == 0.0 && b.partials.im[23] == 0.0, c.humAmp == 0.0f);
            // The sag is timed only on notes 36, 48, 60, 72 and 84, and each of these rings for 9
            // s.
            if (note % 12 != 0)
                continue;

            // Sag: after 6 s (and still after 9 s) the nominal sits the full sag below its start.
            const double startHz = partialHz (b.partials, 8);
            EXPECT_NEAR (startHz, b.ratios[4] * f, 0.01 * f);
            ring (b, 6 * 48000);
            const double sagged = partialHz (b.partials, 8);
            ring (b, 3 * 48000);
            // A sinister setting of 1 asks for a 1.2-semitone sag, which is -120 cents; it must be
            // reached by 6 s and stay the same at 9 s.
            EXPECT_NEAR (cents (sagged, startHz), -100.0 * c.sagSemitones, 0.5);
            EXPECT_NEAR (cents (partialHz (b.partials, 8), startHz), -100.0 * c.sagSemitones, 0.5);
        }
        EXPECT_GE (beatLow, c.beatLow);
        EXPECT_LT (beatLow, c.beatLow * 1.1f);
        EXPECT_LE (beatHigh, c.beatHigh);
        EXPECT_GT (beatHigh, c.beatHigh * 0.95f);
    }
}

TEST (HellsBells, PartialAboveTheLimitIsHeldThereNotDropped)
{
    HellsBells b;
    b.startNote (127, noteHz (127), 1.0f, 1.0f);
    // 0.45 x 48000 = 21600 Hz. Any partial found within 1 Hz of this limit counts as held, and it
    // must still have a non-zero level.
    const float limit = 0.45f * rate;
    int held = 0;
    for (int k = 0; k < BellPartials::count; ++k)
    {
        EXPECT_LE (partialHz (b.partials, k), limit * 1.0001);
        if (std::abs (partialHz (b.partials, k) - limit) < 1.0)
        {
            ++held;
            EXPECT_GT (b.partials.amp[k], 0.0f);
        }
    }
    EXPECT_GT (held, 0);
    const auto out = ring (b, 48000);
    EXPECT_TRUE (allFinite (out.left) && allFinite (out.right));
}

TEST (HellsBells, StrikeLastsEightyMillisecondsAndARestartStrikesAgain)
{
    // A bell whose partials are silenced leaves the strike alone.
    auto strikeOnly = [] (HellsBells& b)
    {
        // Zeroing each partial's re and im leaves the partials nothing to ring with, so what
        // remains is the strike alone.
        for (int k = 0; k < BellPartials::count; ++k)
            b.partials.re[k] = b.partials.im[k] = 0.0;
        return ring (b, 6000);
    };
    HellsBells b;
    b.startNote (60, noteHz (60), 1.0f, 0.0f);
    auto out = strikeOnly (b);
    // 0.08 x 48000 = 3840 samples: the strike is loud in the first 10 ms, still sounding at sample
    // 3000 and exactly silent from 3840 on.
    const auto strikeEnd = static_cast<size_t> (0.08f * rate);
    EXPECT_GT (rms (out.left, 0, 480), 0.01);
    EXPECT_GT (peak (std::vector<float> (out.left.begin() + 3000, out.left.begin() + strikeEnd)), 0.0f);
    EXPECT_EQ (peak (std::vector<float> (out.left.begin() + strikeEnd, out.left.end())), 0.0f);
    EXPECT_EQ (out.left, out.right); // centred

    // This is the same object with no reset, so the second note-on has to strike again.
    b.startNote (60, noteHz (60), 1.0f, 0.0f);
    out = strikeOnly (b);
    EXPECT_GT (rms (out.left, 0, 480), 0.01);
}

TEST (HellsBells, SoftStrikesLoseTheUpperPartials)
{
    HellsBells soft, hard;
    soft.startNote (60, noteHz (60), 0.2f, 0.0f);
    hard.startNote (60, noteHz (60), 1.0f, 0.0f);
    // At velocity 0.2, pairs 5 to 10 fall below half their level at velocity 1, while pairs 0 to 4
    // keep exactly the same level.
    for (int i = 5; i <= 10; ++i)
        EXPECT_LT (soft.partials.amp[2 * i], 0.5f * hard.partials.amp[2 * i]) << i;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (soft.partials.amp[2 * i], hard.partials.amp[2 * i]) << i;
}
