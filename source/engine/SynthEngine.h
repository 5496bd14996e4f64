#pragma once

#include "engine/DelayLine.h"
#include "engine/DelayReverb.h"
#include "engine/Distortion.h"
#include "engine/OnePole.h"
#include "engine/ParameterSnapshot.h"
#include "engine/RandomWalk.h"
#include "engine/StingSlot.h"
#include "engine/Voice.h"
#include "engine/Xorshift32.h"

#include <cstdint>
#include <vector>

namespace morvane
{
// All sound-making state of one instance. Buffers stay empty until prepare.
struct SynthEngine
{
    static constexpr int numVoices = 8;
    static constexpr int numStings = 4;

    ParameterSnapshot params;
    Voice voices[numVoices];
    StingSlot stings[numStings];
    uint64_t voiceAgeCounter = 0;
    int32_t stingCounter = 0;
    std::vector<float> scratchLeft, scratchRight;
    DelayReverb delayReverb;
    DelayLine delayLeft, delayRight;
    DelayLine wobbleLineLeft, wobbleLineRight;
    OnePole delayToneLeft, delayToneRight;
    OnePole crushLowLeft, crushLowRight;
    OnePole gateSmoother;
    OnePole dcBlockLeft, dcBlockRight;
    Distortion distortionLeft, distortionRight;
    RandomWalk wobbleWalkLeft, wobbleWalkRight;
    Xorshift32 masterRandom{4242u};
    float ringPhase = 0.0f;
    double beatPosition = 0.0;

    // Sizes, seeds and silences everything for a new rate or block size. Allocates: call only
    // while no audio is rendered. The result depends on the arguments alone.
    void prepare (double sampleRate, int samplesPerBlock);
};
} // namespace morvane
