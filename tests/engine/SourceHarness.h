#pragma once

// Drives a voice sound source the way the voice does: a block update at the start of every 16
// samples, then one render per sample.

#include "support/NoDenormals.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace morvane::sourcetest
{
constexpr int voiceBlock = 16;

using support::NoDenormals;

struct Stereo
{
    std::vector<float> left, right;
};

// update (blockLength) is called before every block, render (left, right) for every sample, and
// watch (sampleIndex) after it, so a test can follow the source's state sample by sample.
template <typename Update, typename Render, typename Watch>
Stereo drive (int numSamples, Update&& update, Render&& render, Watch&& watch)
{
    Stereo out;
    out.left.resize (static_cast<size_t> (numSamples));
    out.right.resize (static_cast<size_t> (numSamples));
    for (int start = 0; start < numSamples; start += voiceBlock)
    {
        const int length = std::min (voiceBlock, numSamples - start);
        update (length);
        for (int i = start; i < start + length; ++i)
        {
            render (out.left[static_cast<size_t> (i)], out.right[static_cast<size_t> (i)]);
            watch (i);
        }
    }
    return out;
}

template <typename Update, typename Render>
Stereo drive (int numSamples, Update&& update, Render&& render)
{
    return drive (numSamples, update, render, [] (int) {});
}

inline float peak (const std::vector<float>& x)
{
    float m = 0.0f;
    for (float v : x)
        m = std::max (m, std::abs (v));
    return m;
}

inline bool allFinite (const std::vector<float>& x)
{
    return std::all_of (x.begin(), x.end(), [] (float v) { return std::isfinite (v); });
}

inline double rms (const std::vector<float>& x, size_t from = 0, size_t to = 0)
{
    if (to == 0 || to > x.size())
        to = x.size();
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double> (x[i]) * x[i];
    return to > from ? std::sqrt (sum / static_cast<double> (to - from)) : 0.0;
}

// Fundamental of x[from, from + length) near expectedHz (within a minor third either way), from
// the normalised autocorrelation peak refined by a parabola through its neighbours.
inline double
measurePitch (const std::vector<float>& x, size_t from, size_t length, double expectedHz, double sampleRate)
{
    const double period = sampleRate / expectedHz;
    const auto minLag = static_cast<size_t> (period / 1.19);
    const auto maxLag = static_cast<size_t> (period * 1.19) + 2;
    auto correlation = [&] (size_t lag)
    {
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (size_t i = from; i < from + length; ++i)
        {
            xy += static_cast<double> (x[i]) * x[i + lag];
            xx += static_cast<double> (x[i]) * x[i];
            yy += static_cast<double> (x[i + lag]) * x[i + lag];
        }
        return xy / std::sqrt (xx * yy + 1e-30);
    };
    size_t best = minLag;
    double bestValue = -2.0;
    std::vector<double> values (maxLag + 2, 0.0);
    for (size_t lag = minLag - 1; lag <= maxLag + 1; ++lag)
        values[lag] = correlation (lag);
    for (size_t lag = minLag; lag <= maxLag; ++lag)
        if (values[lag] > bestValue)
        {
            bestValue = values[lag];
            best = lag;
        }
    const double a = values[best - 1], b = values[best], c = values[best + 1];
    const double denominator = a - 2.0 * b + c;
    const double shift = denominator != 0.0 ? 0.5 * (a - c) / denominator : 0.0;
    return sampleRate / (static_cast<double> (best) + shift);
}

inline double cents (double hz, double referenceHz) { return 1200.0 * std::log2 (hz / referenceHz); }

inline float noteHz (int note) { return 440.0f * std::exp2 ((static_cast<float> (note) - 69.0f) / 12.0f); }
} // namespace morvane::sourcetest
