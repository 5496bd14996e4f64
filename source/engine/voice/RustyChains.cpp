/*
 * Fifteen two-pole resonators are driven by short bursts of high-passed noise. startNote seeds the
 * generator from the note, detunes every link and clears the ring state. updateBlock recomputes
 * the impact rate, the resonator coefficients and the burst filter only when their parameters
 * move. render, once per sample, counts down to main impacts, schedules bounces and scrapes from
 * them, steps the bank two links at a time and pans the sum. hit is the burst launcher shared by
 * impacts and bounces.
 */
#include "engine/voice/RustyChains.h"

#include "engine/blocks/DoublePair.h"
#include "engine/blocks/EngineMath.h"
#include "engine/voice/NoteSeed.h"

#include <algorithm>
#include <cmath>

namespace morvane
{
namespace
{
    int32_t truncToInt (float x) noexcept { return static_cast<int32_t> (x); }

    // Group of each slot of the bank; the sixteenth slot belongs to none.
    constexpr int32_t slotGroup[ChainBank::size] = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3};
} // namespace

void RustyChains::startNote (int note, float frequency, float velocity) noexcept
{
    const float sr = sampleRate;
    rng.seed (noteSeed (note, 0x230C0F71u));

    // Link pitches follow the note gently: k is 1 at 261.6 Hz, and an octave up multiplies it by
    // 2^0.35, about 1.27.
    const float k = std::pow (frequency / 261.6f, 0.35f);
    for (int g = 0; g < 3; ++g)
    {
        for (int i = 0; i < 5; ++i)
        {
            auto& link = links[5 * g + i];
            // Each link is detuned by a random factor in [0.93, 1.07) and held to 0.45 x the rate.
            // For example, group 1's top link at k = 1 is 2450 x 3.21 = 7864.5 Hz before detune.
            link.freq = std::min (k * chainGroupHz[g] * chainRatios[i] * (0.14f * rng.nextFloat() + 0.93f), 0.45f * sr);
        }
    }
    // Clearing the silent sixteenth slot too keeps no ring of the previous note in the sums.
    for (int j = 0; j < ChainBank::size; ++j)
    {
        bank.y1[j] = 0.0;
        bank.y2[j] = 0.0;
    }

    level = 0.5f * velocity + 0.5f;
    nextImpact = 1 + truncToInt (0.01f * rng.nextFloat() * sr); // the first impact falls within 10 ms
    bouncesLeft = 0;
    scrapesLeft = 0;
    // The new link frequencies need new coefficients; -1 makes the next updateBlock retune them.
    rustCache = -1.0f;
    filterRust = -1.0f;
    burstLeft = 0;
    chainFilter.resetState();
}

void RustyChains::updateBlock (float chainRattle, float chainRust) noexcept
{
    const float sr = sampleRate;
    // The rate and the filter change only with their parameters.
    if (chainRattle != rattleCache)
    {
        rattleCache = chainRattle;
        // The rate runs from 5 impacts per second at rattle 0 to 75 at rattle 1.
        rattleRate = 70.0f * std::pow (chainRattle, 1.4f) + 5.0f;
    }

    // The 0.002 tolerance skips the exp and cos work for tiny parameter moves.
    if (std::abs (chainRust - rustCache) > 0.002f)
    {
        rustCache = chainRust;
        for (int g = 0; g < 3; ++g)
        {
            for (int i = 0; i < 5; ++i)
            {
                auto& link = links[5 * g + i];
                // Rust shortens the ring by up to 65 %.
                const float ringTime =
                    (g == 2 ? 0.45f : 0.22f) / (1.0f + 0.5f * static_cast<float> (i)) * (1.0f - 0.65f * chainRust);
                // -6.9 is about ln(0.001), so the ring falls 60 dB over ringTime; the 0.01 s floor
                // keeps r defined and below 1.
                const double r = std::exp (-6.9 / (static_cast<double> (std::max (ringTime, 0.01f)) * sr));
                link.b1 = 2.0 * r * std::cos (twoPiDouble * link.freq / sr);
                link.b2 = r * r;
                // Drive scales with 1 - r, so longer rings (r nearer 1) are driven less.
                link.gain = static_cast<float> (6.0 * (1.0 - r));
                const int j = 5 * g + i;
                bank.b1[j] = link.b1;
                bank.b2[j] = link.b2;
                bank.gain[j] = link.gain;
                bank.weight[j] = g == 2 ? 1.3 : 1.0;
            }
        }
    }

    if (chainRust != filterRust || sr != filterRate)
    {
        filterRust = chainRust;
        filterRate = sr;
        // The cutoff moves from 1500 Hz at rust 0 down to 800 Hz at rust 1.
        SvfCoefficients (chainFilter, 1500.0f - 700.0f * chainRust, 0.7f, sr);
    }
}

void RustyChains::hit (float amp, int hitGroup, bool bounce) noexcept
{
    hitAmp = amp;
    group = hitGroup;
    float maxLength = 12.0f;
    if (!bounce)
    {
        strength = amp;
        pan = 0.8f * rng.nextFloat() + 0.1f;
        maxLength = 40.0f;
    }
    // A main impact lasts 8 to 47 samples and a bounce 4 to 15. Only a main impact sets strength
    // and pan, so bounces keep them.
    burstLength = truncToInt (maxLength * rng.nextFloat()) + 4 + (bounce ? 0 : 4);
    burstLeft = burstLength;
}

void RustyChains::render (float chainRattle, float chainRust, float& left, float& right) noexcept
{
    const float sr = sampleRate;

    nextImpact -= 1;
    if (nextImpact <= 0)
    {
        // Group 2 is chosen 18 % of the time, and groups 1 and 0 about 41 % each.
        group = rng.nextFloat() < 0.18f ? 2 : (rng.nextFloat() >= 0.5f ? 1 : 0);
        const float amp = 0.7f * rng.nextFloat() + 0.3f;
        hit (amp, group, false);
        // Up to 4 x rattle + 1 bounces; for example, at rattle 1 there are 0 to 4.
        bouncesLeft = truncToInt (rng.nextFloat() * (4.0f * chainRattle + 1.0f));
        nextBounce = truncToInt ((0.025f * rng.nextFloat() + 0.004f) * sr);
        // Scrapes scale with rust, so at rust 0 there are none.
        scrapesLeft = truncToInt ((6.0f * rng.nextFloat() + 1.0f) * chainRust);
        nextScrape = truncToInt ((0.003f * rng.nextFloat() + 0.0012f) * sr);
        // Exponentially distributed gaps: rattleRate impacts per second on average.
        nextImpact = 1 - truncToInt (std::log (std::max (rng.nextFloat(), 0.0001f)) / rattleRate * sr);
    }

    if (bouncesLeft > 0)
    {
        nextBounce -= 1;
        if (nextBounce <= 0)
        {
            // 70 % of bounces stay in the impact's group; the rest pick group 0, 1 or 2.
            const int bounceGroup = rng.nextFloat() < 0.7f ? group : truncToInt (2.99f * rng.nextFloat());
            const float amp = (0.4f * rng.nextFloat() + 0.35f) * strength;
            hit (amp, bounceGroup, true);
            bouncesLeft -= 1;
            nextBounce = truncToInt ((0.03f * rng.nextFloat() + 0.004f) * sr);
            // Each bounce replaces any scrapes still left with a new count.
            scrapesLeft = truncToInt ((4.0f * rng.nextFloat() + 1.0f) * chainRust);
        }
    }

    if (scrapesLeft > 0)
    {
        nextScrape -= 1;
        if (nextScrape <= 0)
        {
            // A scrape keeps the group and the pan.
            hitAmp = (0.2f * rng.nextFloat() + 0.12f) * strength;
            burstLength = 4 + truncToInt (12.0f * rng.nextFloat());
            burstLeft = burstLength;
            scrapesLeft -= 1;
            nextScrape = truncToInt ((0.004f * rng.nextFloat() + 0.001f) * sr);
        }
    }

    float e = 0.0f;
    if (burstLeft > 0)
    {
        const float h = chainFilter.tick (rng.nextBipolar()).high;
        // The burst decays linearly, from full hitAmp on its first sample to hitAmp / burstLength
        // on its last.
        e = h * hitAmp * static_cast<float> (burstLeft) / static_cast<float> (burstLength);
        burstLeft -= 1;
    }

    // Two links at a time; each lane sums its own links in order. Between bursts nothing drives
    // the links (a zero drive adds exactly nothing), so they only ring.
    DoublePair sums = {};
    if (e != 0.0f)
    {
        alignas (16) double excitation[ChainBank::size];
        for (int j = 0; j < ChainBank::size; ++j)
            excitation[j] = static_cast<double> (bank.gain[j] * (slotGroup[j] == group ? e : 0.0f)) * bank.weight[j];
        for (int j = 0; j < ChainBank::size; j += 2)
        {
            const DoublePair y1 = loadPair (bank.y1 + j);
            const DoublePair y = loadPair (bank.b1 + j) * y1 - loadPair (bank.b2 + j) * loadPair (bank.y2 + j) +
                                 loadPair (excitation + j);
            storePair (bank.y2 + j, y1);
            storePair (bank.y1 + j, y);
            sums += y;
        }
    }
    else
    {
        for (int j = 0; j < ChainBank::size; j += 2)
        {
            const DoublePair y1 = loadPair (bank.y1 + j);
            const DoublePair y = loadPair (bank.b1 + j) * y1 - loadPair (bank.b2 + j) * loadPair (bank.y2 + j);
            storePair (bank.y2 + j, y1);
            storePair (bank.y1 + j, y);
            sums += y;
        }
    }

    // The resonators ring far below full scale; 16 lifts them to the other sources' loudness (at middle C,
    // level 1 sits about 2 dB under the drone at its default). The same on both sides: the pan places it.
    const auto total = static_cast<float> (sums[0] + sums[1]);
    // pan lies in [0.1, 0.9], so neither side ever falls fully silent.
    left = (1.0f - pan) * total * level * 16.0f;
    right = pan * total * level * 16.0f;
}
} // namespace morvane
