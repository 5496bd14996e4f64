/*
 * A per-sample amplitude envelope, advanced one sample per step() call, with its stage held as an
 * int code. Attack adds a fixed rate until the level reaches 1. Decay and release multiply the
 * remaining distance to their target by a coefficient on each step.
 */
#pragma once

#include <cmath>
#include <cstdint>

namespace morvane
{
// Linear attack, exponential decay to sustain, exponential release.
struct Envelope
{
    static constexpr int32_t stageIdle = 0;
    static constexpr int32_t stageAttack = 1;
    static constexpr int32_t stageDecay = 2;
    static constexpr int32_t stageSustain = 3;
    static constexpr int32_t stageRelease = 4;

    int32_t stage = stageIdle;
    float level = 0.0f;
    float attackRate = 0.0f;
    float decayCoef = 0.0f;
    float releaseCoef = 0.0f;
    float sustain = 1.0f;

    void step() noexcept
    {
        switch (stage)
        {
            case stageAttack:
                level += attackRate;
                if (level >= 1.0f)
                {
                    level = 1.0f;
                    stage = stageDecay;
                }
                break;
            case stageDecay:
                // Each step shrinks the gap to sustain by decayCoef: with sustain 0.5, level 1 and
                // a coefficient of 0.9, the next level is 0.95.
                level = sustain + (level - sustain) * decayCoef;
                if (std::fabs (level - sustain) < 0.0001f)
                    stage = stageSustain;
                break;
            case stageSustain:
                level = sustain;
                break;
            case stageRelease:
                level *= releaseCoef;
                // Once the level falls below this threshold, release ends in idle with the level
                // set exactly to zero.
                if (level < 0.00001f)
                {
                    stage = stageIdle;
                    level = 0.0f;
                }
                break;
            default:
                break;
        }
    }
};
} // namespace morvane
