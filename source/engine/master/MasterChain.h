#pragma once

#include "engine/blocks/FastMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace morvane
{
// Small pieces of the master chain that stand on their own.

// Gate step lengths in beats for "1/8", "1/16", "1/32" and "1/16T".
constexpr double gateStepBeats[4] = {0.5, 0.25, 0.125, 1.0 / 6.0};

// Which of the 16 gate steps plays at a beat position. Positions are never negative; a
// position too large for an integer (or not finite) still lands on a valid step.
inline int gateStepAt (double position, double stepBeats) noexcept
{
    const double steps = std::floor (position / stepBeats);
    if (steps >= 0.0 && steps < 4.0e15)
        return static_cast<int> (static_cast<int64_t> (steps) & 15);
    const double wrapped = std::fmod (steps, 16.0);
    if (!(wrapped >= -16.0 && wrapped < 16.0))
        return 0;
    return static_cast<int> (wrapped < 0.0 ? wrapped + 16.0 : wrapped);
}

// Passes up to 0.7 unchanged, then bends smoothly into a ceiling of 0.98.
inline float softClip (float x) noexcept
{
    const float magnitude = std::fabs (x);
    if (magnitude <= 0.7f)
        return x;
    const float bent = 0.7f + 0.28f * fastTanh ((magnitude - 0.7f) / 0.28f);
    return x < 0.0f ? -bent : bent;
}

inline float clampUnit (float x) noexcept { return std::clamp (x, 0.0f, 1.0f); }
} // namespace morvane
