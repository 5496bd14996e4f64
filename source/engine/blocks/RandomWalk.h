#pragma once

#include "engine/blocks/EngineMath.h"
#include "engine/blocks/Xorshift32.h"

#include <cmath>

namespace morvane
{
// Smooth random modulation: glides with a raised cosine from one random target to the next.
struct RandomWalk
{
    float previous = 0.0f;
    float next = 0.0f;
    float phase = 0.0f;
    float increment = 0.0001f;

    // One sample; draws a new target from rng when a segment ends. Result in [-1, 1].
    float advance (Xorshift32& rng) noexcept
    {
        step (rng);
        return value();
    }

    // advance without its value: the same phase and draws, for a walk whose value goes unused.
    void step (Xorshift32& rng) noexcept
    {
        phase += increment;
        if (phase >= 1.0f)
        {
            previous = next;
            phase -= 1.0f;
            next = rng.nextBipolar();
        }
    }

    // The value at the current phase, as advance returns it.
    float value() const noexcept { return previous + (next - previous) * (0.5f - 0.5f * std::cos (pi * phase)); }

    // True when the walk holds still at previous (a flat segment, as the first after a restart
    // is) through the next numSamples steps: no segment ends within them, with room to spare for
    // the rounding of the phase.
    bool holdsFor (int numSamples) const noexcept
    {
        return next == previous && phase + static_cast<float> (numSamples) * increment < 0.999f;
    }

    void restart() noexcept
    {
        previous = 0.0f;
        next = 0.0f;
        phase = 0.0f;
    }
};
} // namespace morvane
