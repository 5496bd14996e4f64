// A minute of the lowest notes of every source at the highest rates hosts run: there every pole
// crowds towards 1, where single-precision coefficients once put resonators on the unit circle.

#include "../SourceTable.h"
#include "../VoiceTestSupport.h"

#include "engine/voice/StingSlot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

using namespace morvane;
using namespace morvane::sourcetest;

namespace
{
constexpr int seconds = 60;
// A few of the lowest keys: there the partials are slowest and their poles nearest to 1.
constexpr int lowNotes[] = {0, 4, 8};

// The peak and the energy of the two halves of a render, and whether every sample was finite;
// the render itself is not kept (a minute at 768 kHz would be 370 MB).
struct Watch
{
    float peak = 0.0f;
    double energy[2] = {0.0, 0.0};
    bool finite = true;
    int64_t samples = 0;
    int64_t half = 0;

    explicit Watch (int64_t total) : half (total / 2) {}

    void add (float l, float r)
    {
        finite = finite && std::isfinite (l) && std::isfinite (r);
        peak = std::max ({peak, std::abs (l), std::abs (r)});
        energy[samples < half ? 0 : 1] += static_cast<double> (l) * l + static_cast<double> (r) * r;
        ++samples;
    }

    // An unstable loop runs to infinity, or far past the few tens the loudest sources reach (the
    // chains reach about a hundred at 384 kHz), or at least builds up from one half to the next:
    // by more than the chance swings of the random impacts, which move the chains' energy by half.
    void expectBounded() const
    {
        EXPECT_TRUE (finite);
        EXPECT_LT (peak, 1000.0f);
        EXPECT_LE (energy[1], 4.0 * energy[0] + 1e-9);
    }
};

struct SourceCase
{
    Source source;
    float rate;
};

std::string caseName (Source source, float rate)
{
    return std::string (sourceName (source)) + "_" + std::to_string (static_cast<int> (rate / 1000.0f)) + "k";
}

class HighRateSource : public testing::TestWithParam<SourceCase>
{
};

TEST_P (HighRateSource, LowestNotesStayFiniteAndBoundedForAMinute)
{
    NoDenormals noDenormals;
    const auto [source, rate] = GetParam();
    const auto total = static_cast<int64_t> (seconds * rate);
    for (size_t k = 0; k < std::size (lowNotes); ++k)
    {
        const int note = lowNotes[k];
        SCOPED_TRACE ("note " + std::to_string (note));
        // The character controls alternate between their ends from note to note.
        const float control = static_cast<float> (k % 2);
        auto held = startSource (source, rate, note, control, control);
        Watch watch (total);
        float l = 0.0f, r = 0.0f;
        for (int64_t start = 0; start < total; start += voiceBlock)
        {
            const auto length = static_cast<int> (std::min<int64_t> (voiceBlock, total - start));
            held.update (length);
            for (int i = 0; i < length; ++i)
            {
                held.render (l, r);
                watch.add (l, r);
            }
        }
        watch.expectBounded();
    }
}

std::vector<SourceCase> sourceCases()
{
    std::vector<SourceCase> cases;
    for (const auto source : allSources)
        for (const float rate : {384000.0f, 768000.0f})
            cases.push_back ({source, rate});
    return cases;
}

INSTANTIATE_TEST_SUITE_P (Sources,
                          HighRateSource,
                          testing::ValuesIn (sourceCases()),
                          [] (const testing::TestParamInfo<SourceCase>& test)
                          { return caseName (test.param.source, test.param.rate); });

class HighRateVoice : public testing::TestWithParam<float>
{
};

// The core every voice runs whatever the source levels: drone, sub, the metal feedback loops, the
// air bands and the voice filter.
TEST_P (HighRateVoice, CoreOnTheLowestNotesStaysFiniteAndBoundedForAMinute)
{
    NoDenormals noDenormals;
    const float rate = GetParam();
    const auto total = static_cast<int64_t> (seconds * rate);
    ParameterSnapshot params;
    params.sampleRate = rate;
    params.metalLevel = 1.0f;
    params.metalResonance = 1.0f;
    params.resonance = 1.0f;
    params.attack = 0.001f;
    constexpr int block = 4096;
    std::vector<float> left (block), right (block);
    for (const int note : lowNotes)
    {
        SCOPED_TRACE ("note " + std::to_string (note));
        Voice voice;
        voice.prepare (rate, 0);
        voice.startNote (note, 1.0f, params);
        Watch watch (total);
        for (int64_t start = 0; start < total; start += block)
        {
            const auto length = static_cast<int> (std::min<int64_t> (block, total - start));
            std::fill (left.begin(), left.end(), 0.0f);
            std::fill (right.begin(), right.end(), 0.0f);
            test::renderWithWrell (voice, left.data(), right.data(), length, params);
            for (int i = 0; i < length; ++i)
                watch.add (left[static_cast<size_t> (i)], right[static_cast<size_t> (i)]);
        }
        watch.expectBounded();
    }
}

INSTANTIATE_TEST_SUITE_P (Core,
                          HighRateVoice,
                          testing::Values (384000.0f, 768000.0f),
                          [] (const testing::TestParamInfo<float>& test)
                          { return std::to_string (static_cast<int> (test.param / 1000.0f)) + "k"; });

// Stings last 4.5 s; the lowest key of the sting zone, every type.
TEST (HighRateStings, EveryTypeOnTheLowestNotesStaysFiniteAndBounded)
{
    NoDenormals noDenormals;
    constexpr int block = 4096;
    std::vector<float> left (block), right (block);
    for (const float rate : {384000.0f, 768000.0f})
        for (int32_t type = StingSlot::slam; type <= StingSlot::metalCrash; ++type)
        {
            SCOPED_TRACE ("rate " + std::to_string (rate) + " type " + std::to_string (type));
            StingSlot sting;
            sting.sampleRate = rate;
            sting.start (84, 1.0f, type);
            const auto total = static_cast<int64_t> ((StingSlot::lengthSeconds + 0.1f) * rate);
            bool finite = true;
            float loudest = 0.0f;
            for (int64_t start = 0; start < total && sting.active; start += block)
            {
                std::fill (left.begin(), left.end(), 0.0f);
                std::fill (right.begin(), right.end(), 0.0f);
                sting.render (left.data(), right.data(), block, 1.0f);
                for (int i = 0; i < block; ++i)
                {
                    const auto k = static_cast<size_t> (i);
                    finite = finite && std::isfinite (left[k]) && std::isfinite (right[k]);
                    loudest = std::max ({loudest, std::abs (left[k]), std::abs (right[k])});
                }
            }
            EXPECT_TRUE (finite);
            EXPECT_FALSE (sting.active);
            EXPECT_LT (loudest, 2.0f); // each sample passes a tanh
        }
}
} // namespace
