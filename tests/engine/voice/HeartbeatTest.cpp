#include "engine/SourceHarness.h"

#include "engine/voice/Heartbeat.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::sourcetest;

namespace
{
constexpr float rate = 48000.0f;

struct Beats
{
    std::vector<int> at;          // sample index of every lub
    std::vector<float> gains;     // beatGain of each
    std::vector<float> dubDelays; // lub-to-dub gap of each
    float loudest = 0.0f;
    bool channelsEqual = true;
};

Beats listen (Heartbeat& h, float bpm, float panic, int numSamples)
{
    Beats beats;
    auto out = drive (
        numSamples, [] (int) {}, [&] (float& l, float& r) { h.render (bpm, panic, l, r); },
        [&] (int i)
        {
            if (h.lubTime == 1.0f / rate) // the beat fell on this sample
            {
                beats.at.push_back (i);
                beats.gains.push_back (h.beatGain);
                beats.dubDelays.push_back (h.dubDelay);
            }
        });
    beats.loudest = std::max (peak (out.left), peak (out.right));
    beats.channelsEqual = out.left == out.right;
    return beats;
}
} // namespace

TEST (Heartbeat, NoPanicBeatsAtExactlyTheHeartRate)
{
    for (float bpm : {30.0f, 70.0f, 137.0f, 200.0f})
    {
        Heartbeat h;
        h.startNote (40, noteHz (40), 1.0f);
        const auto beats = listen (h, bpm, 0.0f, 60 * 48000);
        SCOPED_TRACE (bpm);
        ASSERT_GE (beats.at.size(), 2u);
        EXPECT_EQ (beats.at[0], static_cast<int> (std::ceil (0.02 * rate))); // 20 ms into the note
        // Each beat comes on the first sample at or after its time, so a gap is the period rounded
        // up to whole samples, never more.
        const double period = 60.0 / bpm * rate;
        for (size_t i = 1; i < beats.at.size(); ++i)
        {
            const int gap = beats.at[i] - beats.at[i - 1];
            ASSERT_GE (gap, period - 0.01) << i;
            ASSERT_LE (gap, period + 1.01) << i;
        }
        EXPECT_EQ (beats.at.size(), static_cast<size_t> ((60.0 * rate - beats.at[0]) / std::ceil (period)) + 1);
        for (size_t i = 0; i < beats.gains.size(); ++i)
        {
            EXPECT_FLOAT_EQ (beats.gains[i], 0.85f);
            EXPECT_FLOAT_EQ (beats.dubDelays[i], std::clamp (0.33f * 60.0f / bpm, 0.14f, 0.32f));
        }
    }
}

TEST (Heartbeat, KeepsTimeThroughALongHeldNote)
{
    // Ten minutes in, the beat is as steady as in the first minute.
    Heartbeat h;
    h.startNote (36, noteHz (36), 1.0f);
    const auto beats = listen (h, 70.0f, 0.0f, 10 * 60 * 48000);
    const auto expected = static_cast<int> (std::ceil (60.0 / 70.0 * rate));
    ASSERT_GT (beats.at.size(), 690u);
    EXPECT_EQ (beats.at.back() - beats.at[beats.at.size() - 2], expected);
    EXPECT_NEAR (static_cast<double> (beats.at.size()), 10 * 60 * 48000.0 / expected, 1.0);
}

TEST (Heartbeat, PanicRaisesTheRateJittersAndStumbles)
{
    Heartbeat h;
    h.startNote (40, noteHz (40), 1.0f);
    const float bpm = 60.0f;
    const auto beats = listen (h, bpm, 1.0f, 120 * 48000);
    // Past 10 s the rate has climbed by 75 BPM; gaps jitter by up to 22 % and about one beat in
    // five is stretched to 1.6 times or cut to 0.55 times.
    const double period = 60.0 / (bpm + 75.0) * rate;
    int shortened = 0, stretched = 0, steady = 0;
    for (size_t i = 1; i < beats.at.size(); ++i)
    {
        if (beats.at[i - 1] < 10 * 48000)
            continue;
        const double ratio = (beats.at[i] - beats.at[i - 1]) / period;
        ASSERT_GE (ratio, 0.55 * 0.78 - 0.001);
        ASSERT_LE (ratio, 1.6 * 1.22 + 0.001);
        if (ratio < 0.55 * 1.22)
            ++shortened;
        else if (ratio > 1.22)
            ++stretched;
        else
            ++steady;
    }
    const double stumbles = static_cast<double> (shortened + stretched) / (shortened + stretched + steady);
    EXPECT_NEAR (stumbles, 0.21, 0.06);
    EXPECT_GT (shortened, 0);
    EXPECT_GT (stretched, 0);
    for (float g : beats.gains)
    {
        EXPECT_GE (g, 1.19f);
        EXPECT_LE (g, 1.61f);
    }
}

TEST (Heartbeat, CentredAndNeverLouderThanPointNine)
{
    for (float panic : {0.0f, 1.0f})
    {
        Heartbeat h;
        h.startNote (20, noteHz (20), 1.0f);
        const auto beats = listen (h, 200.0f, panic, 10 * 48000);
        EXPECT_TRUE (beats.channelsEqual);
        EXPECT_LE (beats.loudest, 0.9f);
        EXPECT_GT (beats.loudest, 0.5f);
    }
}

TEST (Heartbeat, ABeatBeforeTheDubHasEndedCutsItOff)
{
    // At 200 BPM the dub (0.14 s after the lub, 0.3 s long) is still sounding at the next beat.
    Heartbeat h;
    h.startNote (40, noteHz (40), 1.0f);
    float dubAtBeat = -1.0f;
    drive (
        2 * 48000, [] (int) {},
        [&] (float& l, float& r)
        {
            const float before = h.dubTime;
            h.render (200.0f, 0.0f, l, r);
            if (h.lubTime == 1.0f / rate && before > 0.0f && before < 0.3f)
                dubAtBeat = h.dubTime;
        },
        [] (int) {});
    EXPECT_NEAR (dubAtBeat, -0.14f + 1.0f / rate, 1e-6f);
}

TEST (Heartbeat, CarriedDecaysStayOnTheExponentialsOfTheirTimes)
{
    // Fast stumbling beats cut dubs off and restart lubs mid-sound; every sounding part's decays,
    // carried from sample to sample, must stay on e^(-k t) of its own time through each of them.
    for (const float sampleRate : {44100.0f, 192000.0f})
    {
        Heartbeat h;
        h.sampleRate = sampleRate;
        h.startNote (40, noteHz (40), 1.0f);
        double worst = 0.0;
        int checkedDubs = 0;
        const auto check = [&worst] (const Heartbeat::Decays& decays, const float (&rates)[3], float time)
        {
            for (int i = 0; i < 3; ++i)
            {
                const double exact = std::exp (-static_cast<double> (rates[i]) * time);
                worst = std::max (worst, std::fabs (decays.value[i] - exact) / exact);
            }
        };
        float l = 0.0f, r = 0.0f;
        for (int i = 0; i < static_cast<int> (30.0f * sampleRate); ++i)
        {
            h.render (200.0f, 1.0f, l, r);
            if (h.lubTime < 0.35f)
                check (h.lubDecays, Heartbeat::lubRates, h.lubTime);
            if (h.dubDecaying && h.dubTime < 0.3f)
            {
                check (h.dubDecays, Heartbeat::dubRates, h.dubTime);
                ++checkedDubs;
            }
        }
        SCOPED_TRACE (sampleRate);
        EXPECT_GT (checkedDubs, static_cast<int> (5.0f * sampleRate));
        EXPECT_LT (worst, 1e-9);
    }
}
