#pragma once

#include "engine/DelayLine.h"
#include "engine/OnePole.h"

namespace morvane
{
// Stereo reverb: a 25 ms pre-delay feeding an eight-line feedback delay network with a
// lowpass in every line and Hadamard mixing between them.
struct DelayReverb
{
    static constexpr int numLines = 8;

    float sampleRate = 48000.0f;
    DelayLine lines[numLines];
    OnePole damping[numLines];
    DelayLine inputLeft;
    DelayLine inputRight;
    float lineLength[numLines] = {};
    float lineGain[numLines] = {};

    // Sizes every line for the rate (allocates; never on the audio path) and sets the damping.
    // Line lengths, gains and the damping states are left as they were.
    void prepare (float newSampleRate);

    // Silences the network and the pre-delay.
    void clear() noexcept;

    // size 0..1: line lengths from 0.55x to 1.65x their base and a 60 dB decay from 1.5 s to 13.5 s.
    void setSize (float size) noexcept;

    void process (float inL, float inR, float& outL, float& outR) noexcept;
};
} // namespace morvane
