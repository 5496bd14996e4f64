/*
 * Builds a piano note as a bank of paired two-pole resonators, then plays it back with grit and a
 * short thump. startNote draws each note's detune, breakage, noise depth and per-partial variation
 * from generators seeded by the note, so a given note always sounds alike, and it sets the
 * resonators' coefficients and start values. computeAhead steps the whole bank sixteen samples at
 * a time into aheadLeft and aheadRight. render takes one of those samples per call, refilling the
 * buffer when it runs dry, and adds the voice generator's noise on top.
 */
#include "engine/voice/GhostPiano.h"

#include "engine/blocks/DoublePair.h"
#include "engine/blocks/EngineMath.h"
#include "engine/voice/NoteSeed.h"

#include <algorithm>
#include <cmath>

namespace morvane
{
void GhostPiano::startNote (int note, float frequency, float velocity, float ghostBreak) noexcept
{
    const float amount = ghostBreak;

    Xorshift32 character;
    character.seed (noteSeed (note, 0xA15D15B8u));
    const float detuneCents = (2.0f * character.nextFloat() - 1.0f) * amount * 45.0f;
    // The chance of a broken note grows with ghostBreak, up to 22 per cent at 1.
    broken = character.nextFloat() < 0.22f * amount;
    noiseDepth = (0.35f * character.nextFloat() + 0.15f) * amount;

    const float f0 = frequency * std::exp2 (detuneCents / 1200.0f);
    const float inharmonicity = (10.0f * amount + 1.0f) * 0.0003f;
    const float pairSpread = 14.0f * amount + 0.6f;
    // Lower notes ring longer: 4 s at 261.6 Hz, about 2.9 s an octave higher ((0.5)^0.45 is about
    // 0.73).
    float baseDecay = std::pow (261.6f / f0, 0.45f) * 4.0f;
    if (broken)
        baseDecay *= 0.12f;

    Xorshift32 partials;
    partials.seed (noteSeed (note, 0xC3159C73u));
    modeCount = 0;

    for (int h = 1; h <= 12; ++h)
    {
        const auto harmonic = static_cast<float> (h);
        const float fh = harmonic * f0 * std::sqrt (1.0f + harmonic * harmonic * inharmonicity);
        // fh grows with h, so once one partial passes 0.42 of the rate every later one would too.
        if (fh > 0.42f * sampleRate)
            break;

        float amp = std::pow (harmonic, -0.9f) * (0.6f * std::pow (velocity, 0.15f * harmonic) + 0.4f);
        if (partials.nextFloat() < 0.3f * amount)
            amp *= 0.08f; // a dead partial
        const float decaySeconds = baseDecay / (1.0f + 0.45f * (harmonic - 1.0f));
        // -6.9 is about ln 0.001, so each mode falls 60 dB over decaySeconds; 4 s at 48 kHz gives
        // a radius of exp(-6.9 / 192000).
        const double radius = std::exp (-6.9 / (static_cast<double> (decaySeconds) * sampleRate));

        // Two modes per partial, spread apart so each pair beats.
        const float offsets[2] = {-0.5f * pairSpread, 0.5f * pairSpread};
        const float pans[2] = {0.35f, 0.65f};
        for (int m = 0; m < 2; ++m)
        {
            const float cents = (2.0f * partials.nextFloat() - 1.0f) * amount * 3.0f + offsets[m];
            const double omega = twoPiDouble * static_cast<double> (fh * std::exp2 (cents / 1200.0f)) / sampleRate;
            modeA[modeCount] = 2.0 * radius * std::cos (omega);
            modeB[modeCount] = radius * radius;
            // With y2 at 0 and y1 at amp sin omega, the recursion rings as a sine of peak amp that
            // shrinks by radius each sample.
            modeY1[modeCount] = amp * std::sin (omega);
            modeY2[modeCount] = 0.0;
            modeLeft[modeCount] = 1.0f - pans[m];
            modeRight[modeCount] = pans[m];
            ++modeCount;
        }
    }
    // The modes past the last stay at rest, so the bank always steps all of them: a fixed count
    // unrolls, and a resting mode adds exactly nothing.
    for (int32_t k = modeCount; k < maxModes; ++k)
        modeA[k] = modeB[k] = modeY1[k] = modeY2[k] = 0.0;

    // Drops any samples computed from the previous note's modes, so the next render recomputes
    // from these.
    aheadLeftToUse = 0;

    thumpTime = 0.0f;
    thumpGain = velocity * 0.5f;
    if (broken)
        thumpGain *= 2.0f;
    // The thump's band sits at 3 f0 up to 4500 Hz: 660 Hz for a 220 Hz note.
    SvfCoefficients (thumpFilter, std::min (3.0f * f0, 4500.0f), 1.5f, sampleRate);
}

void GhostPiano::computeAhead() noexcept
{
    alignas (16) double sums[aheadLength][2] = {};
    // Two pairs a pass, so each sum is loaded and stored half as often; added in the same order.
    int32_t k = 0;
    // Takes four modes, two pairs, per pass.
    for (; k + 4 <= modeCount; k += 4)
    {
        const DoublePair a = loadPair (modeA + k);
        const DoublePair b = loadPair (modeB + k);
        const DoublePair c = loadPair (modeA + k + 2);
        const DoublePair d = loadPair (modeB + k + 2);
        DoublePair y1 = loadPair (modeY1 + k);
        DoublePair y2 = loadPair (modeY2 + k);
        DoublePair z1 = loadPair (modeY1 + k + 2);
        DoublePair z2 = loadPair (modeY2 + k + 2);
        for (int n = 0; n < aheadLength; ++n)
        {
            const DoublePair next = a * y1 - b * y2;
            const DoublePair after = c * z1 - d * z2;
            y2 = y1;
            y1 = next;
            z2 = z1;
            z1 = after;
            storePair (sums[n], loadPair (sums[n]) + next + after);
        }
        storePair (modeY1 + k, y1);
        storePair (modeY2 + k, y2);
        storePair (modeY1 + k + 2, z1);
        storePair (modeY2 + k + 2, z2);
    }
    // modeCount is even, so what is left is at most one pair.
    for (; k < modeCount; k += 2)
    {
        const DoublePair a = loadPair (modeA + k);
        const DoublePair b = loadPair (modeB + k);
        DoublePair y1 = loadPair (modeY1 + k);
        DoublePair y2 = loadPair (modeY2 + k);
        for (int n = 0; n < aheadLength; ++n)
        {
            const DoublePair next = a * y1 - b * y2;
            y2 = y1;
            y1 = next;
            storePair (sums[n], loadPair (sums[n]) + next);
        }
        storePair (modeY1 + k, y1);
        storePair (modeY2 + k, y2);
    }
    // Every pair is panned alike: its first mode's weights are those of mode 0, its second's of mode 1.
    const DoublePair toLeft = loadPair (modeLeft);
    const DoublePair toRight = loadPair (modeRight);
    for (int n = 0; n < aheadLength; ++n)
    {
        const DoublePair lanes = loadPair (sums[n]);
        const DoublePair left = lanes * toLeft;
        const DoublePair right = lanes * toRight;
        // Each lane's sum is weighted by that lane's pan, then the two lanes are added.
        aheadLeft[n] = static_cast<float> (left[0] + left[1]);
        aheadRight[n] = static_cast<float> (right[0] + right[1]);
    }
    aheadLeftToUse = aheadLength;
}

void GhostPiano::render (Xorshift32& voiceRng, float& left, float& right) noexcept
{
    if (aheadLeftToUse == 0)
        computeAhead();
    // Straight after a refill aheadLeftToUse is 16, so n runs from 0 to 15.
    const int32_t n = aheadLength - aheadLeftToUse;
    --aheadLeftToUse;
    float gL = aheadLeft[n];
    float gR = aheadRight[n];

    const float grit = voiceRng.nextBipolar();
    // The grit scales the tone by 1 + grit * noiseDepth, so it fades with the tone and is silent
    // when noiseDepth is 0.
    gL += grit * noiseDepth * gL;
    gR += grit * noiseDepth * gR;

    // The thump lasts 50 ms, 2400 samples at 48 kHz, and its envelope falls by 1/e every 6 ms.
    if (thumpTime < 0.05f * sampleRate)
    {
        const float noise = thumpFilter.tick (voiceRng.nextBipolar()).band;
        const float env = std::exp (-thumpTime / (0.006f * sampleRate));
        thumpTime += 1.0f;
        const float thump = env * noise * thumpGain;
        gL += thump;
        gR += thump;
    }

    left = 0.75f * gL;
    right = 0.75f * gR;
}
} // namespace morvane
