#pragma once

#include "engine/blocks/DelayLine.h"
#include "engine/blocks/FastMath.h"
#include "engine/blocks/LaneMath.h"
#include "engine/blocks/OnePole.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace morvane
{
// Tempo-synced ping-pong delay of the master chain. Its state (two lines and two tone
// lowpasses) lives in the engine; these are the pieces of arithmetic it runs on them.

// The echo lines hold 4 s, so one beat at any tempo that passes the check (under 3 s) fits.
constexpr float tempoDelayLineSeconds = 4.0f;

inline int32_t tempoDelayLineTarget (float sampleRate) noexcept
{
    return static_cast<int32_t> (tempoDelayLineSeconds * sampleRate);
}

// Hosts may report nonsense (0, NaN, huge values); those ranges run at 120 BPM.
inline double checkedTempo (double bpm) noexcept { return (bpm > 20.0 && bpm < 400.0) ? bpm : 120.0; }

// Read distance in samples for one render range: "1/4", "1/8.", "1/8", "1/16" of the tempo.
inline float tempoDelayRead (double bpm, int delayTime, float sampleRate) noexcept
{
    constexpr double beats[4] = {1.0, 0.75, 0.5, 0.25};
    const double samples = beats[std::clamp (delayTime, 0, 3)] * 60.0 / checkedTempo (bpm) * sampleRate;
    return std::max (static_cast<float> (samples), 1.0f);
}

// One sample from taps already read at the delay (both before this sample's writes). The mono
// sum enters the left line only and each line feeds the other, so an echo returns left after one
// delay, right after two, left after three. Returns the larger magnitude written.
inline float stepTempoDelay (DelayLine& lineLeft,
                             DelayLine& lineRight,
                             OnePole& toneLeft,
                             OnePole& toneRight,
                             float tapL,
                             float tapR,
                             float feedback,
                             float mix,
                             float& left,
                             float& right) noexcept
{
    const float toneL = toneLeft.step ((left + right) * 0.5f + tapR * feedback);
    const float toneR = toneRight.step (tapL * feedback);
    // fastTanh of both, two lanes at once.
    const DoublePair written = fastmath::tanhOfPair (DoublePair{toneL, toneR});
    const auto writtenLeft = static_cast<float> (written[0]);
    const auto writtenRight = static_cast<float> (written[1]);
    lineLeft.write (writtenLeft);
    lineRight.write (writtenRight);
    left += mix * tapL;
    right += mix * tapR;
    return std::max (std::fabs (writtenLeft), std::fabs (writtenRight));
}

// One sample, reading both taps first.
inline float processTempoDelay (DelayLine& lineLeft,
                                DelayLine& lineRight,
                                OnePole& toneLeft,
                                OnePole& toneRight,
                                float delayRead,
                                float feedback,
                                float mix,
                                float& left,
                                float& right) noexcept
{
    const float tapL = lineLeft.read (delayRead);
    const float tapR = lineRight.read (delayRead);
    return stepTempoDelay (lineLeft, lineRight, toneLeft, toneRight, tapL, tapR, feedback, mix, left, right);
}
} // namespace morvane
