#pragma once

#include "engine/blocks/OnePole.h"

#include <cmath>

namespace morvane::test
{
// The cut-off a one-pole smoother behaves as, from its step response: the error after a step
// falls as exp(-2 pi fc t), so its fall between two points gives fc.
inline double measuredCutoffHz (OnePole pole, double sampleRate)
{
    pole.state = 0.0f;
    int n = 0, first = -1;
    double errorAtFirst = 0.0;
    for (; n < 10000000; ++n)
    {
        const double error = 1.0 - static_cast<double> (pole.step (1.0f));
        if (first < 0 && error < 0.5)
        {
            first = n;
            errorAtFirst = error;
        }
        else if (first >= 0 && error < 0.05)
            return sampleRate * std::log (errorAtFirst / error) / (2.0 * M_PI * (n - first));
    }
    return 0.0;
}

// Steady-state gain of the high-pass x - smoother(x) for a sine of hz.
inline double highPassGain (OnePole pole, double hz, double sampleRate)
{
    pole.state = 0.0f;
    const double w = 2.0 * M_PI * hz / sampleRate;
    const int settle = static_cast<int> (20.0 * sampleRate / hz);
    const int measure = static_cast<int> (10.0 * sampleRate / hz);
    double in = 0.0, out = 0.0;
    for (int n = 0; n < settle + measure; ++n)
    {
        const auto x = static_cast<float> (std::sin (w * n));
        const float y = x - pole.step (x);
        if (n >= settle)
        {
            in += static_cast<double> (x) * x;
            out += static_cast<double> (y) * y;
        }
    }
    return std::sqrt (out / in);
}
} // namespace morvane::test
