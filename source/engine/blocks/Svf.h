#pragma once

#include "engine/blocks/EngineMath.h"

#include <algorithm>
#include <cmath>

namespace morvane
{
struct SvfOutput
{
    float band;
    float low;
    float high;
};

// Topology-preserving-transform state-variable filter.
struct Svf
{
    float ic1eq = 0.0f;
    float ic2eq = 0.0f;
    float a1 = 1.0f;
    float a2 = 0.0f;
    float a3 = 0.0f;
    float k = 1.0f;

    SvfOutput tick (float x) noexcept
    {
        const float d = x - ic2eq;
        const float band = a1 * ic1eq + a2 * d;
        const float low = ic2eq + a2 * ic1eq + a3 * d;
        ic1eq = 2.0f * band - ic1eq;
        ic2eq = 2.0f * low - ic2eq;
        return {band, low, x - k * band - low};
    }

    void resetState() noexcept
    {
        ic1eq = 0.0f;
        ic2eq = 0.0f;
    }
};

// Cut-off held between 15 Hz and 0.45 x the rate so tan stays finite; q held at 0.05 or more.
// The integrator states are left alone so a moving cut-off does not click.
inline void SvfCoefficients (Svf& svf, float cutoffHz, float q, float sampleRate) noexcept
{
    float f = cutoffHz > 15.0f ? cutoffHz : 15.0f;
    f = std::min (f, 0.45f * sampleRate);
    const float g = std::tan (pi * f / sampleRate);
    svf.k = 1.0f / (q > 0.05f ? q : 0.05f);
    svf.a1 = 1.0f / (1.0f + g * (g + svf.k));
    svf.a2 = g * svf.a1;
    svf.a3 = g * svf.a2;
}

// Another filter's tuning, as SvfCoefficients with the same arguments would give it; the
// integrator states are left alone.
inline void copyCoefficients (const Svf& from, Svf& to) noexcept
{
    to.a1 = from.a1;
    to.a2 = from.a2;
    to.a3 = from.a3;
    to.k = from.k;
}
} // namespace morvane
