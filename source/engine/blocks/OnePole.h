#pragma once

#include "engine/blocks/EngineMath.h"

#include <cmath>

namespace morvane
{
// One-pole lowpass; the coefficient is the per-sample pull towards the old state.
struct OnePole
{
    float state = 0.0f;
    float coefficient = 0.0f;

    float step (float x) noexcept
    {
        state = x + (state - x) * coefficient;
        return state;
    }

    static float coefficientFor (float cutoffHz, float sampleRate) noexcept
    {
        return std::exp (-twoPi * cutoffHz / sampleRate);
    }
};
} // namespace morvane
