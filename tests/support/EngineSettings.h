#pragma once

// Engine settings that the engine tests and the benchmarks both play.

#include "engine/ParameterSnapshot.h"

#include <cstdint>

namespace morvane::support
{
// The seven sound sources layered on the voice's core, with their level parameters.
const struct LayeredSource
{
    const char* name;
    float ParameterSnapshot::*level;
} layeredSources[] = {
    {"piano", &ParameterSnapshot::pianoLevel},      {"whisper", &ParameterSnapshot::whisperLevel},
    {"bells", &ParameterSnapshot::bellLevel},       {"chains", &ParameterSnapshot::chainLevel},
    {"strings", &ParameterSnapshot::symphonyLevel}, {"organ", &ParameterSnapshot::organLevel},
    {"heart", &ParameterSnapshot::heartLevel},
};

// Every master effect fully on: ring modulator, crush, wobble, gate, distortion of the given type, the delay
// at full feedback and the largest reverb.
inline void everyEffectAtFull (ParameterSnapshot& p, int32_t distType)
{
    p.morvane = 1.0f;
    p.ringMix = 1.0f;
    p.wobble = 1.0f;
    p.gateDepth = 1.0f;
    p.distDrive = 1.0f;
    p.distMix = 1.0f;
    p.distType = distType;
    p.delayMix = 1.0f;
    p.delayFeedback = 1.0f;
    p.reverbMix = 1.0f;
    p.reverbSize = 1.0f;
}
} // namespace morvane::support
