/*
 * Tests DemonWhisper, which voices whispered syllables through two formant banks. whisper drives
 * it through the harness: updateBlock once per block with the demon and air-motion amounts, then
 * render for each sample. The tests check several behaviours: that demon 0 removes every trace of
 * the voiced pitch, that syllable lengths and the share of silent syllables follow air motion,
 * that a note opens with a silent syllable while its formants still glide, that a silent syllable
 * lets only hiss through, and that startNote reseeds from the note alone.
 */
#include "engine/SourceHarness.h"

#include "engine/voice/DemonWhisper.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::sourcetest;

namespace
{
constexpr float rate = 48000.0f;

// The two calls take the same amounts in opposite order: updateBlock takes (demon, air) and render
// takes (air, demon).
Stereo whisper (DemonWhisper& w, float whisperDemon, float airMotion, int numSamples)
{
    return drive (
        numSamples, [&] (int) { w.updateBlock (whisperDemon, airMotion); },
        [&] (float& l, float& r) { w.render (airMotion, whisperDemon, l, r); });
}
} // namespace

TEST (DemonWhisper, NoDemonLeavesNoVoicedPart)
{
    // The voiced source's pitch can only be heard through the voiced part.
    auto play = [] (float pitch, float demon)
    {
        DemonWhisper w;
        w.startNote (48, noteHz (48));
        w.pitch = pitch;
        return whisper (w, demon, 0.5f, 48000);
    };
    EXPECT_EQ (play (60.0f, 0.0f).left, play (230.0f, 0.0f).left);
    EXPECT_NE (play (60.0f, 1.0f).left, play (230.0f, 1.0f).left);
}

TEST (DemonWhisper, SyllableLengthFollowsAirMotion)
{
    const struct
    {
        float airMotion, scale;
    } cases[] = {{0.0f, 1.4f}, {1.0f, 0.6f}};
    for (const auto& c : cases)
    {
        DemonWhisper w;
        w.startNote (60, noteHz (60));
        float shortest = 1e9f, longest = 0.0f;
        int syllables = 0, silent = 0;
        // Over 4000 draws, 22 % ± 3 of syllables must have zero amplitude.
        for (int i = 0; i < 4000; ++i)
        {
            w.nextSyllable (w.banks[0], c.airMotion);
            shortest = std::min (shortest, w.banks[0].length);
            longest = std::max (longest, w.banks[0].length);
            ++syllables;
            silent += w.banks[0].amp == 0.0f ? 1 : 0;
        }
        SCOPED_TRACE (c.airMotion);
        EXPECT_GE (shortest, c.scale * 0.07f);
        EXPECT_LT (shortest, c.scale * 0.08f);
        EXPECT_LE (longest, c.scale * 0.37f);
        EXPECT_GT (longest, c.scale * 0.36f);
        EXPECT_NEAR (static_cast<double> (silent) / syllables, 0.22, 0.03);
    }
}

TEST (DemonWhisper, NoteStartsWithASilentSyllableWhileTheFormantsGlide)
{
    DemonWhisper w;
    w.sampleRate = rate;
    w.startNote (57, noteHz (57));
    // The number of samples in the shorter bank's first syllable, less one, so the render ends
    // inside that syllable.
    const int firstSyllable = static_cast<int> (std::min (w.banks[0].length, w.banks[1].length) * rate) - 1;
    ASSERT_GE (firstSyllable, static_cast<int> (0.05f * rate) - 1);
    const float startTarget = w.banks[0].target[0];

    // A fresh voice has no rasp left, so a silent syllable is silence.
    const auto out = whisper (w, 1.0f, 0.5f, firstSyllable);
    EXPECT_EQ (peak (out.left), 0.0f);
    EXPECT_EQ (peak (out.right), 0.0f);

    // Play on into the syllables; a silent one still moves its bank toward the new vowel.
    whisper (w, 1.0f, 0.5f, 2 * static_cast<int> (rate));
    EXPECT_NE (w.banks[0].target[0], startTarget);
    for (const auto& bank : w.banks)
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR (bank.current[i], bank.target[i], 0.02f * bank.target[i] + 200.0f);
}

TEST (DemonWhisper, SilentSyllableLetsOnlyTheHissThrough)
{
    DemonWhisper w;
    w.startNote (60, noteHz (60));
    whisper (w, 0.8f, 0.6f, 24000);
    // Force both banks into silent syllables with some rasp left: the output is the hiss alone.
    for (auto& bank : w.banks)
    {
        bank.time = 0.0f;
        bank.length = 1.0f;
        bank.amp = 0.0f;
        bank.rasp = 0.8f;
    }
    // The copy is taken after the banks are forced, so both voices share every state, including
    // the generator.
    auto hissOnly = w;
    const auto out = whisper (w, 0.8f, 0.6f, 4800);
    for (auto& f : hissOnly.formants)
        f = SvfQuad{}; // the vowels would be multiplied by env = 0 anyway
    const auto reference = whisper (hissOnly, 0.8f, 0.6f, 4800);
    EXPECT_EQ (out.left, reference.left);
    EXPECT_GT (peak (out.left), 0.01f);
}

TEST (DemonWhisper, SameNoteGivesTheSameWhispers)
{
    DemonWhisper a, b;
    b.startNote (30, noteHz (30));
    whisper (b, 0.3f, 0.2f, 9000);
    a.startNote (64, noteHz (64));
    b.startNote (64, noteHz (64));
    // Restarting b on the same note gives the same generator state and first syllable as a fresh
    // voice, whatever b played before.
    EXPECT_EQ (a.rng.state, b.rng.state);
    EXPECT_EQ (a.banks[1].length, b.banks[1].length);
}
