/*
 * Defaults are what a new SynthEngine holds until the first block's values arrive.
 */
#pragma once

#include <cstdint>

namespace morvane
{
// The parameter values of one block, in parameter units, so the audio code reads plain fields.
// Every field but sampleRate is rewritten at the start of each block.
struct ParameterSnapshot
{
    float droneLevel = 0.8f;
    float droneDetune = 0.35f;
    float droneFold = 0.2f;
    float droneSub = 0.3f;
    float metalLevel = 0.4f;
    float metalResonance = 0.7f;
    float metalTone = 0.5f;
    float airLevel = 0.25f;
    float airMotion = 0.4f;
    float cutoff = 2500.0f;
    float resonance = 0.25f;
    float envAmount = 0.3f;
    float attack = 1.2f;
    float decay = 1.0f;
    float sustain = 0.8f;
    float release = 3.0f;
    float wrell = 0.3f;
    float morvane = 0.15f;
    float ringMix = 0.0f;
    float ringFreq = 120.0f;
    float wobble = 0.15f;
    float gateDepth = 0.0f;
    int32_t gateRate = 1;
    // Sixteen gate steps; nine are true by default.
    bool gateSteps[16] = {true, false, true,  true, false, true, false, true,
                          true, false, false, true, false, true, true,  false};
    float delayMix = 0.15f;
    float delayFeedback = 0.45f;
    int32_t delayTime = 1;
    float reverbMix = 0.35f;
    float reverbSize = 0.7f;
    float stingLevel = 0.8f;
    // When true, noteOn sends notes from 84 (C6) up to the four sting slots in rotation instead of
    // to the voices.
    bool stingZone = true;
    // In decibels: -6 dB is a gain of about 0.5.
    float outputDb = -6.0f;
    float pianoLevel = 0.0f;
    float pianoBreak = 0.5f;
    float whisperLevel = 0.0f;
    float whisperDemon = 0.4f;
    float distDrive = 0.0f;
    float distTone = 0.7f;
    float distMix = 1.0f;
    int32_t distType = 0;
    float chainLevel = 0.0f;
    float chainRattle = 0.4f;
    float chainRust = 0.5f;
    // Handed to each sting slot as it starts, so a change reaches only stings started afterwards.
    int32_t stingType = 0;
    float symphonyLevel = 0.0f;
    float symphonyTwist = 0.5f;
    float bellLevel = 0.0f;
    float bellSinister = 0.3f;
    float organLevel = 0.0f;
    float organDement = 0.5f;
    float organStops = 0.5f;
    float heartLevel = 0.0f;
    float heartRate = 70.0f;
    float heartPanic = 0.2f;
    float ghostLevel = 0.0f;
    float ghostBreak = 0.5f;
    // SynthEngine::prepare keeps the whole snapshot across its reset and writes this field only
    // for a usable rate, so an unusable rate leaves the previous value.
    float sampleRate = 48000.0f;
};
} // namespace morvane
