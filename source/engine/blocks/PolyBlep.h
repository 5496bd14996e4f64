#pragma once

namespace morvane
{
// polyBlepSaw's phase step alone.
inline void advanceSawPhase (float& phase, float increment) noexcept
{
    phase += increment;
    if (phase >= 1.0f)
        phase -= 1.0f;
}

// Band-limited saw in [-1, 1): the polynomial step correction removes most of the alias of the
// reset. Advances phase by increment and wraps it once.
inline float polyBlepSaw (float& phase, float increment) noexcept
{
    float y = 2.0f * phase - 1.0f;
    if (phase < increment)
    {
        const float t = phase / increment;
        y -= 2.0f * t - t * t - 1.0f;
    }
    else if (phase > 1.0f - increment)
    {
        const float t = (phase - 1.0f) / increment;
        y -= t * t + 2.0f * t + 1.0f;
    }
    advanceSawPhase (phase, increment);
    return y;
}
} // namespace morvane
