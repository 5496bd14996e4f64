#pragma once

#include "engine/blocks/DelayLine.h"
#include "engine/blocks/OnePole.h"

namespace morvane
{
// Stereo reverb: a 25 ms pre-delay feeding an eight-line feedback delay network with a
// lowpass in every line and Hadamard mixing between them.
struct DelayReverb
{
    static constexpr int numLines = 8;
    static constexpr int maxRun = 64; // samples processBlock steps between the lines' reads and writes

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

    // One sample. Returns the largest magnitude written into the lines, so the chain can tell
    // when the network holds nothing audible any more.
    float process (float inL, float inR, float& outL, float& outR) noexcept;

    // numSamples samples, as that many calls of process would give them; loudest[i] is raised to
    // the largest magnitude sample i wrote into the lines. The outputs may not alias the inputs.
    void processBlock (
        const float* inL, const float* inR, float* outL, float* outR, float* loudest, int numSamples) noexcept;

    // For a network that has written nothing of threshold's size or more for a whole line
    // length: when no damping state is that large either, zeroes lines and states and returns
    // true; otherwise leaves everything as it is.
    bool settleBelow (float threshold) noexcept;

    // numSamples of silence into a zeroed network: only the write positions move.
    void skipSilence (int numSamples) noexcept;
};
} // namespace morvane
