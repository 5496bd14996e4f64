#pragma once

#include "engine/ParameterSnapshot.h"
#include "engine/blocks/DelayLine.h"
#include "engine/blocks/OnePole.h"
#include "engine/blocks/RandomWalk.h"
#include "engine/blocks/Xorshift32.h"
#include "engine/master/DelayReverb.h"
#include "engine/master/Distortion.h"
#include "engine/voice/StingSlot.h"
#include "engine/voice/Voice.h"

#include <cstdint>
#include <vector>

namespace morvane
{
// All sound-making state of one instance. Buffers stay empty until prepare.
struct SynthEngine
{
    static constexpr int numVoices = 8;
    static constexpr int numStings = 4;
    // The rates the engine plays at. Below, times in samples lose all meaning; above, the delay
    // lines grow past any real need and the slowest poles round onto the unit circle.
    static constexpr double lowestSampleRate = 1000.0;
    static constexpr double highestSampleRate = 1536000.0;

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
    // Samples in a row in which the master chain wrote nothing audible into any of its lines,
    // and the longest of those lines; once the one reaches the other and no voice or sting
    // sounds, the chain is settled: zeroed, and ranges of silence skip its arithmetic.
    int64_t quietRun = 0;
    int64_t longestMasterLine = 0;
    bool chainSettled = false;

    static bool isUsableSampleRate (double sampleRate) noexcept
    {
        return sampleRate >= lowestSampleRate && sampleRate <= highestSampleRate; // false for NaN
    }

    // Puts everything but the parameter snapshot back as a new engine has it, then sizes and seeds
    // for the rate and block size, so the same notes after any prepare render the same. A rate
    // that is not usable leaves the engine unprepared, and so silent, until a usable one.
    // Allocates: call only while no audio is rendered.
    void prepare (double sampleRate, int samplesPerBlock);

    // False until a prepare with a usable rate has sized the delay lines; rendering needs them.
    bool isPrepared() const noexcept { return !delayLeft.buffer.empty(); }

    // Overwrites left and right with the next numSamples of output (zeros while unprepared).
    // bpm is the host tempo; ppqAtStart the host position of the first sample, or negative for none.
    void renderEngine (float* left, float* right, int numSamples, double bpm, double ppqAtStart) noexcept;

    // One MIDI message as raw bytes. Note-on, note-off, all notes off and all sound off act
    // on any channel; everything else, and any message with a data byte of 0x80 or above, is
    // ignored.
    void handleMidiMessage (const uint8_t* data, int numBytes) noexcept;
    void noteOn (int note, float velocity) noexcept;
    void triggerSting (int note, float velocity) noexcept;
    void noteOff (int note) noexcept;
    void allNotesOff() noexcept;

private:
    bool settleChain() noexcept;
    bool settledChainPassesSilence() const noexcept;
    void renderSettledChain (
        int numSamples, double position, double beatsPerSample, double stepBeats, bool wobbleOn) noexcept;
};
} // namespace morvane
