/*
 * Tests the chain voice by watching its counters while it plays. startNote schedules the first
 * impact in nextImpact. Each block's updateBlock (rattle, rust) sets the impact rate and the burst
 * filter, and it retunes the link resonators when rust changes. render moves the counters on one
 * sample at a time. rattle runs these calls and, after each sample, turns changes in nextImpact,
 * bouncesLeft and scrapesLeft into counts of impacts, bounces and scrapes, along with the largest
 * bursts.
 */
#include "engine/SourceHarness.h"

#include "engine/voice/RustyChains.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::sourcetest;

namespace
{
constexpr float rate = 48000.0f;

// What a listener hears of the impact stream, counted sample by sample.
struct ChainEvents
{
    int impacts = 0;
    int bounces = 0;
    int scrapes = 0;
    int mostBounces = 0;
    int mostScrapes = 0;
};

// The output is moved into out only when out is given; the events are returned either way.
ChainEvents rattle (RustyChains& c, float chainRattle, float chainRust, int numSamples, Stereo* out = nullptr)
{
    ChainEvents events;
    int previousImpact = c.nextImpact, previousBounces = c.bouncesLeft, previousScrapes = c.scrapesLeft;
    auto result = drive (
        numSamples, [&] (int) { c.updateBlock (chainRattle, chainRust); },
        [&] (float& l, float& r) { c.render (chainRattle, chainRust, l, r); },
        [&] (int)
        {
            // nextImpact drops by exactly one on a quiet sample, so any other change means an
            // impact fired and the next one was scheduled: 5 then 4 is quiet, while 1 then 320 is
            // an impact.
            const bool impact = c.nextImpact > previousImpact - 1;
            if (impact)
            {
                ++events.impacts;
                // Just after an impact, bouncesLeft holds the number of bounces scheduled for it,
                // so the largest value seen is the biggest bounce burst.
                events.mostBounces = std::max (events.mostBounces, c.bouncesLeft);
            }
            else if (c.bouncesLeft < previousBounces)
                ++events.bounces;
            // The size of a scrape burst is read when the counter rises, or when it is already
            // above zero on an impact sample.
            if (c.scrapesLeft > previousScrapes || (impact && c.scrapesLeft > 0))
                events.mostScrapes = std::max (events.mostScrapes, c.scrapesLeft);
            // A scrape is a fall of exactly one that does not happen on an impact sample.
            if (c.scrapesLeft == previousScrapes - 1 && !impact)
                ++events.scrapes;
            previousImpact = c.nextImpact;
            previousBounces = c.bouncesLeft;
            previousScrapes = c.scrapesLeft;
        });
    if (out != nullptr)
        *out = std::move (result);
    return events;
}
} // namespace

TEST (RustyChains, NoRustNeverScrapesFullRustScrapesAfterImpactsAndBounces)
{
    const struct
    {
        float rust;
        int leastScrapes, mostScrapes;
    } cases[] = {{0.0f, 0, 0}, {0.5f, 1, 3}, {1.0f, 1, 6}};
    for (const auto& c : cases)
    {
        RustyChains chains;
        chains.startNote (50, noteHz (50), 1.0f);
        const auto events = rattle (chains, 1.0f, c.rust, 20 * 48000);
        SCOPED_TRACE (c.rust);
        // At rattle 1 about 75 impacts a second are expected, as the next test shows, so 20 s
        // should easily pass 500.
        ASSERT_GT (events.impacts, 500);
        EXPECT_EQ (events.mostScrapes, c.mostScrapes);
        if (c.mostScrapes == 0)
            EXPECT_EQ (events.scrapes, 0);
        else
            EXPECT_GT (events.scrapes, events.impacts);
    }
}

TEST (RustyChains, RattleSetsTheImpactRateAndTheBounces)
{
    const struct
    {
        float rattle;
        double perSecond;
        int mostBounces;
    } cases[] = {{0.0f, 5.0, 0}, {0.4f, 70.0 * std::pow (0.4, 1.4) + 5.0, 2}, {1.0f, 75.0, 4}};
    const int seconds = 60;
    for (const auto& c : cases)
    {
        RustyChains chains;
        chains.startNote (62, noteHz (62), 0.8f);
        const auto events = rattle (chains, c.rattle, 0.3f, seconds * 48000);
        SCOPED_TRACE (c.rattle);
        const double expected = c.perSecond * seconds;
        // A Poisson count with mean m has a standard deviation of √m, so the band is four of those
        // plus 2, which is about ±155 for 1465.
        EXPECT_NEAR (events.impacts, expected, 4.0 * std::sqrt (expected) + 2.0); // a Poisson stream
        EXPECT_EQ (events.mostBounces, c.mostBounces);
        if (c.mostBounces == 0)
        {
            EXPECT_EQ (events.bounces, 0);
        }
    }
}

TEST (RustyChains, FirstImpactWithinTenMilliseconds)
{
    for (int note : {20, 60, 100})
    {
        RustyChains chains;
        chains.startNote (note, noteHz (note), 1.0f);
        // The first impact lies at most 481 samples away, a little over 10 ms at 48 kHz, and the
        // 480 samples rendered below must already be heard.
        EXPECT_GE (chains.nextImpact, 1);
        EXPECT_LE (chains.nextImpact, 481);
        Stereo out;
        rattle (chains, 0.0f, 0.0f, 480, &out);
        EXPECT_GT (peak (out.left) + peak (out.right), 0.0f) << note;
    }
}

TEST (RustyChains, RetunesOnlyOnRealRustChangesAndAlwaysAfterANoteOn)
{
    RustyChains chains;
    chains.startNote (60, noteHz (60), 1.0f);
    // -1 lies outside the 0 to 1 rust range, so the first updateBlock after a note-on always
    // retunes.
    EXPECT_EQ (chains.rustCache, -1.0f);
    chains.updateBlock (0.4f, 0.5f);
    EXPECT_EQ (chains.rustCache, 0.5f);
    const auto b2 = chains.links[7].b2;
    EXPECT_GT (b2, 0.0f);

    // A rust step of 0.002 leaves the links and the cache unchanged, while a step of 0.0025
    // retunes them.
    chains.updateBlock (0.4f, 0.502f);
    EXPECT_EQ (chains.links[7].b2, b2);
    EXPECT_EQ (chains.rustCache, 0.5f);
    chains.updateBlock (0.4f, 0.5025f);
    EXPECT_NE (chains.links[7].b2, b2);

    // A note-on retunes even when the rust is what it was.
    chains.startNote (61, noteHz (61), 1.0f);
    const float freq = chains.links[7].freq;
    chains.updateBlock (0.4f, 0.5025f);
    // b1 = 2√b2 cos(2π f / rate) places the pole pair at the link's frequency with radius √b2.
    EXPECT_FLOAT_EQ (
        static_cast<float> (chains.links[7].b1),
        static_cast<float> (2.0f * std::sqrt (chains.links[7].b2) * std::cos (2.0f * 3.14159265f * freq / rate)));
}

TEST (RustyChains, RustShortensTheRingByUpTo65Percent)
{
    // Ring time of a link from its pole radius: 60 dB down after -6.9 / (sr ln r) seconds.
    auto ringSeconds = [] (const ChainResonator& link)
    { return -6.9 / (rate * std::log (std::sqrt (static_cast<double> (link.b2)))); };
    RustyChains clean, rusty;
    clean.startNote (60, noteHz (60), 1.0f);
    rusty.startNote (60, noteHz (60), 1.0f);
    clean.updateBlock (0.4f, 0.0f);
    rusty.updateBlock (0.4f, 1.0f);
    for (int j = 0; j < 15; ++j)
    {
        // Links 10 to 14 ring for 0.45 s and the rest for 0.22 s, divided by 1 + 0.5 times the
        // position in each group of five: j = 3 gives 0.22 / 2.5 = 0.088 s clean and 0.0308 s at
        // full rust.
        const double expected = (j >= 10 ? 0.45 : 0.22) / (1.0 + 0.5 * (j % 5));
        EXPECT_NEAR (ringSeconds (clean.links[j]), expected, 0.002 * expected) << j;
        EXPECT_NEAR (ringSeconds (rusty.links[j]), 0.35 * expected, 0.002 * expected) << j;
    }
}

TEST (RustyChains, LinksStayBelowTheLimitAndLoudnessFollowsVelocity)
{
    RustyChains high;
    high.startNote (127, noteHz (127), 1.0f);
    for (const auto& link : high.links)
        EXPECT_LE (link.freq, 0.45f * rate);

    RustyChains soft, loud;
    soft.startNote (60, noteHz (60), 0.0f);
    loud.startNote (60, noteHz (60), 1.0f);
    Stereo softOut, loudOut;
    rattle (soft, 0.5f, 0.5f, 48000, &softOut);
    rattle (loud, 0.5f, 0.5f, 48000, &loudOut);
    // Velocity 0 gives a level of 0.5 and velocity 1 a level of 1, so the loud chain's RMS is
    // twice the soft one's.
    EXPECT_NEAR (rms (loudOut.left) / rms (softOut.left), 2.0, 1e-3); // level 0.5 v + 0.5
}

TEST (RustyChains, BlockUpdatesFollowEveryRattleRustAndRateChange)
{
    // One chain playing on through a run of settings against a fresh chain given each setting
    // once: the impact rate and the burst filter always match, whatever came before.
    const struct
    {
        float rattle;
        float rust;
        float sampleRate;
    } steps[] = {{0.3f, 0.2f, 48000.0f}, {0.3f, 0.2f, 48000.0f}, {0.9f, 0.2f, 48000.0f}, {0.9f, 0.6f, 48000.0f},
                 {0.9f, 0.6f, 96000.0f}, {0.0f, 0.6f, 96000.0f}, {0.0f, 0.0f, 44100.0f}, {1.0f, 1.0f, 44100.0f}};
    RustyChains playing;
    playing.startNote (48, noteHz (48), 1.0f);
    for (const auto& s : steps)
    {
        // The playing chain changes rate in the middle of its note, while the fresh chain gets its
        // rate before its note-on; matching fields show that updateBlock rebuilds them from the
        // current settings alone.
        playing.sampleRate = s.sampleRate;
        rattle (playing, s.rattle, s.rust, 480);
        RustyChains fresh;
        fresh.sampleRate = s.sampleRate;
        fresh.startNote (48, noteHz (48), 1.0f);
        fresh.updateBlock (s.rattle, s.rust);
        EXPECT_EQ (playing.rattleRate, fresh.rattleRate) << s.rattle << " " << s.rust << " " << s.sampleRate;
        EXPECT_EQ (playing.chainFilter.a1, fresh.chainFilter.a1) << s.rattle << " " << s.rust << " " << s.sampleRate;
        EXPECT_EQ (playing.chainFilter.a2, fresh.chainFilter.a2) << s.rattle << " " << s.rust << " " << s.sampleRate;
        EXPECT_EQ (playing.chainFilter.a3, fresh.chainFilter.a3) << s.rattle << " " << s.rust << " " << s.sampleRate;
    }
}
