#pragma once

#include "engine/blocks/Xorshift32.h"

#include <cstdint>

namespace morvane
{
// Per-channel waveshaper of the master chain: six characters, a one-pole tone
// lowpass and a dry/wet blend. One call per sample; nothing allocates.
struct Distortion
{
    enum Type : int
    {
        tube = 0,
        tape = 1,
        fuzz = 2,
        wavefold = 3,
        bitcrush = 4,
        blownSpeaker = 5 // also every unknown index
    };

    float sampleRate = 48000.0f;
    float heldSample = 0.0f;    // Bitcrush sample-and-hold value
    float crushLevel = 0.1f;    // Bitcrush decaying peak; never reaches 0
    int32_t holdCounter = 0;    // Bitcrush samples since the last hold
    int32_t dropoutCounter = 0; // Blown Speaker samples left in the dropout
    Xorshift32 random{0x9e3779b9u};
    float toneState = 0.0f;
    float toneCoefficient = 0.0f;

    // Re-seeds the dropouts and clears the sample-and-hold so that the same input
    // gives the same output after every prepare. Level and tone state carry over.
    void prepare (float newSampleRate, uint32_t seed) noexcept;

    // tone 0..1 maps the lowpass cut-off from 700 Hz to 16.8 kHz.
    void setTone (float tone) noexcept;

    float process (float x, float drive, int type, float mix) noexcept;

    // Whether silence into a unit whose tone state is 0 comes out as silence with nothing but
    // the dropout timing moving: every character but Tube (its offset) and Bitcrush (its peak).
    static bool passesSilence (int type) noexcept { return type != tube && type != bitcrush; }

    // numSamples of silence through such a unit: the dropouts count down and draw as process would.
    void skipSilence (int numSamples, int type) noexcept;

private:
    float processBitcrush (float x, float drive) noexcept;
    float processBlownSpeaker (float x, float drive, float k) noexcept;
};
} // namespace morvane
