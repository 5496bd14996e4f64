#pragma once

#include "engine/ParameterSnapshot.h"
#include "engine/blocks/DelayLine.h"
#include "engine/blocks/Envelope.h"
#include "engine/blocks/OnePole.h"
#include "engine/blocks/RandomWalk.h"
#include "engine/blocks/Svf.h"
#include "engine/blocks/Xorshift32.h"
#include "engine/voice/BrokenPiano.h"
#include "engine/voice/DemonWhisper.h"
#include "engine/voice/GhostPiano.h"
#include "engine/voice/Heartbeat.h"
#include "engine/voice/HellsBells.h"
#include "engine/voice/PipeOrgan.h"
#include "engine/voice/RustyChains.h"
#include "engine/voice/TwistedStrings.h"

#include <cstdint>

namespace morvane
{
// One note: the drone, sub, metal and air core plus eight layered sources, through a stereo
// lowpass with its own envelope and an amplitude envelope.
struct Voice
{
    static constexpr int numDroneOscillators = 5;

    int32_t note = -1;
    uint64_t age = 0;
    float sampleRate = 48000.0f;
    float velocity = 1.0f;
    float frequency = 110.0f;
    float subPhase = 0.0f;
    Xorshift32 rng{0x9E3779B9u};
    float sawPhase[numDroneOscillators] = {};
    RandomWalk droneDrift[numDroneOscillators];
    RandomWalk pitchDrift;
    RandomWalk airDrift[2];
    DelayLine metalLineA, metalLineB;
    OnePole metalDampA, metalDampB;
    Svf filterL, filterR;
    Svf airFilter[2];
    Envelope ampEnv;
    Envelope filterEnv;
    BrokenPiano piano;
    DemonWhisper whisper;
    HellsBells bells;
    RustyChains chains;
    TwistedStrings strings;
    PipeOrgan organ;
    Heartbeat heart;
    GhostPiano ghost;

    // Sizes the delay lines and seeds from the voice index, for a rate the engine accepts
    // (SynthEngine::isUsableSampleRate). Allocates: prepare only.
    void prepare (float rate, int voiceIndex);

    void startNote (int newNote, float newVelocity, const ParameterSnapshot& params) noexcept;

    bool isIdle() const noexcept { return ampEnv.stage == Envelope::stageIdle; }
};

// Renders numSamples samples of the voice and adds them into left and right.
void renderVoice (Voice& voice,
                  float* left,
                  float* right,
                  int numSamples,
                  const ParameterSnapshot& params,
                  float driftDepthCents,
                  float driftRateHz,
                  float cutoffScale,
                  float subBoost,
                  float airBoost) noexcept;
} // namespace morvane
