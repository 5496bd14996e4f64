/*
 * Tests the BrokenPiano source at 48 kHz: how prepare sizes each string's delay line, how
 * startNote turns note, velocity and break into per-key state (string count, loop delays, gains,
 * muted strings, dead keys, grit, clunk gain), and how the rendered output sounds. PreparedPiano
 * pairs a prepared piano with its own Xorshift32 and plays one note through the harness's drive.
 * loopHz turns a string's delay and filter coefficients back into the pitch its loop rings at, so
 * tuning can be checked without rendering. The rendering tests judge pitch, level ratios between
 * time windows, and sample-by-sample differences.
 */
#include "engine/SourceHarness.h"

#include "engine/voice/BrokenPiano.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::sourcetest;

namespace
{
constexpr float rate = 48000.0f;

struct PreparedPiano
{
    BrokenPiano piano;
    // Every PreparedPiano starts from this same seed, so two of them draw the same random values
    // until their histories differ.
    Xorshift32 voiceRng{0x1234567u};

    // prepare runs before any startNote so each string's delay line is already sized.
    PreparedPiano() { piano.prepare (rate); }

    Stereo play (int note, float velocity, float pianoBreak, int numSamples)
    {
        // Each play starts one note; drive's block callback does nothing, and every sample comes
        // from render with voiceRng.
        piano.startNote (note, noteHz (note), velocity, pianoBreak);
        return drive (
            numSamples, [] (int) {}, [&] (float& l, float& r) { piano.render (voiceRng, l, r); });
    }
};

// Pitch the loop actually sounds at: its delay plus the lowpass's and allpass's own delays.
double loopHz (const PianoString& s)
{
    // A damping of 0.5 counts here as one extra sample of loop delay, and a damping of 0 counts as
    // none.
    const double lowpassDelay = s.damping / (1.0 - s.damping);
    // An allpass coefficient of 0 adds one sample; as the coefficient nears 1 the added delay
    // shrinks towards zero.
    const double allpassDelay = (1.0 - s.allpass) / (1.0 + s.allpass);
    // Example: delay 100, damping 0.5 and allpass 0 give 48000 / 102 = 470.6 Hz.
    return rate / (s.delay + lowpassDelay + allpassDelay);
}
} // namespace

TEST (BrokenPiano, PrepareSizesEveryStringLoopForTheLowestKeys)
{
    BrokenPiano piano;
    piano.prepare (rate);
    EXPECT_EQ (piano.sampleRate, rate);
    for (const auto& s : piano.pianoStrings)
    {
        EXPECT_EQ (s.line.buffer.size(), 4096u); // trunc(48000 / 20) + 16 = 2416, rounded up
        EXPECT_EQ (s.line.mask, 4095);
        EXPECT_EQ (s.line.writeIndex, 0);
    }
    // Doubling the rate doubles the loop needed: trunc(96000 / 20) + 16 = 4816, which rounds up to
    // 8192.
    piano.prepare (96000.0f);
    EXPECT_EQ (piano.pianoStrings[2].line.buffer.size(), 8192u);
}

TEST (BrokenPiano, NoBreakIsInTuneWithNoDeadKeysAndTwoStringsBelowNote34)
{
    for (int note = 0; note < 128; ++note)
    {
        PreparedPiano p;
        const float v = 0.8f;
        // Only the key's setup is checked here, so no sample is rendered.
        p.piano.startNote (note, noteHz (note), v, 0.0f);
        const auto& piano = p.piano;
        SCOPED_TRACE (note);
        EXPECT_FALSE (piano.dead);
        EXPECT_EQ (piano.grit, 0.0f);
        EXPECT_FLOAT_EQ (piano.clunkGain, 0.12f * (0.6f * v + 0.4f));
        // Keys 34 and up get a third string.
        EXPECT_EQ (piano.stringCount, note >= 34 ? 3 : 2);
        // With no break, the second and third strings sit half a cent above and below the first,
        // which is in tune.
        const double offsets[3] = {0.0, 1.0, -1.0};
        for (int i = 0; i < piano.stringCount; ++i)
        {
            const auto& s = piano.pianoStrings[i];
            EXPECT_FALSE (s.muted) << i;
            EXPECT_GE (s.delay, 2.0f);
            EXPECT_GT (s.gain, 0.0f);
            EXPECT_LT (s.gain, 1.0f);
            if (s.delay > 2.0f) // the top keys are held at the shortest loop
            {
                EXPECT_NEAR (cents (loopHz (s), noteHz (note)), offsets[i] * 0.5, 0.01) << i;
            }
        }
    }
}

TEST (BrokenPiano, NoBreakSoundsAtTheKeysPitch)
{
    for (int note : {36, 48, 60, 72})
    {
        PreparedPiano p;
        const auto out = p.play (note, 0.9f, 0.0f, 24000);
        const double hz = measurePitch (out.left, 4800, 8192, noteHz (note), rate);
        // A missing loop-filter delay would put it 10 cents or more off.
        EXPECT_NEAR (cents (hz, noteHz (note)), 0.0, 2.0) << note;
    }
}

TEST (BrokenPiano, FullBreakKillsAboutOneKeyInFiveAndMutesStrings)
{
    // mutable_ counts the strings that are allowed to be muted (every string of a key except the
    // first), and muted counts those that were.
    int deadKeys = 0, muted = 0, mutable_ = 0;
    for (int note = 0; note < 128; ++note)
    {
        PreparedPiano p;
        p.piano.startNote (note, noteHz (note), 1.0f, 1.0f);
        const auto& piano = p.piano;
        EXPECT_FALSE (piano.pianoStrings[0].muted);
        for (int i = 1; i < piano.stringCount; ++i, ++mutable_)
            muted += piano.pianoStrings[i].muted ? 1 : 0;
        if (piano.dead)
        {
            ++deadKeys;
            // At velocity 1 a live key's clunk is 0.12 × (0.6 + 0.4) = 0.12, and a dead key's
            // clunk is five times louder.
            EXPECT_FLOAT_EQ (piano.clunkGain, 0.6f);
        }
        else
            EXPECT_FLOAT_EQ (piano.clunkGain, 0.12f);
        EXPECT_GE (piano.grit, 0.15f);
        EXPECT_LE (piano.grit, 0.6f);
    }
    EXPECT_GT (deadKeys, 10); // 0.18 x 128 = 23 expected
    EXPECT_LT (deadKeys, 40);
    const double mutedShare = static_cast<double> (muted) / mutable_;
    // A muted share between 0.22 and 0.48 is accepted.
    EXPECT_GT (mutedShare, 0.22);
    EXPECT_LT (mutedShare, 0.48);
}

TEST (BrokenPiano, DeadKeyDiesFarFasterThanItsLiveNeighbour)
{
    // At full break, a dead key rings 20 times shorter (and more damped) than a live one nearby.
    auto ringRatio = [] (int note, bool& dead)
    {
        PreparedPiano p;
        // 36000 samples are 0.75 s, which covers the later window at 28000 to 30000.
        const auto out = p.play (note, 1.0f, 1.0f, 36000);
        dead = p.piano.dead;
        // After the clunk has gone: level at 0.6 s against level at 0.1 s.
        return rms (out.left, 28000, 30000) / rms (out.left, 4800, 6800);
    };
    int checked = 0;
    // Up to three dead keys are checked, and each is compared with the first live key among the
    // next five.
    for (int note = 45; note < 85 && checked < 3; ++note)
    {
        bool dead = false;
        const double deadRatio = ringRatio (note, dead);
        if (!dead)
            continue;
        for (int neighbour = note + 1; neighbour < note + 6; ++neighbour)
        {
            bool neighbourDead = true;
            const double liveRatio = ringRatio (neighbour, neighbourDead);
            if (neighbourDead)
                continue;
            // A ratio below 0.01 means the dead key falls by more than 40 dB between the two
            // windows.
            EXPECT_LT (deadRatio, 0.01) << note;
            EXPECT_GT (liveRatio, 0.1) << neighbour;
            ++checked;
            break;
        }
    }
    EXPECT_GT (checked, 0) << "no dead key with a live neighbour between notes 45 and 85";
}

TEST (BrokenPiano, SameNoteAndBreakAlwaysGiveTheSameKey)
{
    for (float pianoBreak : {0.3f, 1.0f})
    {
        PreparedPiano a, b;
        // b has played other notes first: nothing of them may ring into the new key. (Only the
        // loops' write positions carry over, which moves the interpolation's rounding.)
        b.play (20, 0.5f, 0.7f, 5000);
        b.play (90, 1.0f, 0.2f, 5000);
        // Aligning the generators means that any remaining difference must come from state the
        // earlier notes left behind.
        b.voiceRng = a.voiceRng;
        const auto outA = a.play (61, 0.7f, pianoBreak, 20000);
        const auto outB = b.play (61, 0.7f, pianoBreak, 20000);
        EXPECT_EQ (a.piano.dead, b.piano.dead);
        EXPECT_EQ (a.piano.grit, b.piano.grit);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (a.piano.pianoStrings[i].delay, b.piano.pianoStrings[i].delay);
            EXPECT_EQ (a.piano.pianoStrings[i].gain, b.piano.pianoStrings[i].gain);
            EXPECT_EQ (a.piano.pianoStrings[i].muted, b.piano.pianoStrings[i].muted);
        }
        float worst = 0.0f;
        for (size_t i = 0; i < outA.left.size(); ++i)
            worst =
                std::max ({worst, std::abs (outA.left[i] - outB.left[i]), std::abs (outA.right[i] - outB.right[i])});
        // The tolerance scales with the note's own level, so it does not depend on velocity.
        EXPECT_LT (worst, 1e-4f * peak (outA.right));
    }
    // A neighbouring key is detuned differently.
    PreparedPiano a, b;
    a.piano.startNote (61, noteHz (61), 0.7f, 1.0f);
    // Both keys get note 61's frequency, so the differing delay comes from the key number alone.
    b.piano.startNote (62, noteHz (61), 0.7f, 1.0f);
    EXPECT_NE (a.piano.pianoStrings[0].delay, b.piano.pianoStrings[0].delay);
}

TEST (BrokenPiano, StringDelayStaysWithinTheLoop)
{
    // The lowest keys want loops at their longest, and key 127 wants the shortest; both ends are
    // tried with and without break.
    for (int note : {0, 1, 127})
        for (float pianoBreak : {0.0f, 1.0f})
        {
            PreparedPiano p;
            const auto out = p.play (note, 1.0f, pianoBreak, 48000);
            for (int i = 0; i < p.piano.stringCount; ++i)
                EXPECT_GE (p.piano.pianoStrings[i].delay, 2.0f);
            EXPECT_TRUE (allFinite (out.left) && allFinite (out.right)) << note;
            EXPECT_GT (peak (out.left), 0.001f) << note; // the lowest keys still sound, held at the loop length
        }
}
