#pragma once

#include "engine/blocks/Xorshift32.h"

#include <algorithm>
#include <cmath>

namespace morvane
{
// The value shapes of the effect rolls; each takes exactly one draw, so the stream
// position (and hence every later value) depends only on how many shapes were taken.

inline float drawUnit (Xorshift32& rng) noexcept { return rng.nextFloat(); }

// lo + (hi - lo) * u^curve, all in single precision.
inline float drawRange (Xorshift32& rng, float lo, float hi, float curve = 1.0f) noexcept
{
    const float span = hi - lo;
    return lo + span * std::pow (drawUnit (rng), curve);
}

// lo * (hi / lo)^u: exponential sweep from lo towards hi.
inline float drawExpRange (Xorshift32& rng, float lo, float hi) noexcept
{
    const float ratio = hi / lo;
    return lo * std::pow (ratio, drawUnit (rng));
}

// An index in [0, n), clamped so that rounding can never reach n.
inline int drawPick (Xorshift32& rng, int n) noexcept
{
    return std::min (static_cast<int> (static_cast<float> (n) * drawUnit (rng)), n - 1);
}
} // namespace morvane
