#pragma once

#include "engine/ParameterSnapshot.h"
#include "engine/voice/Voice.h"

namespace morvane
{
// The engine's macro pull on every voice of a block.
struct VoiceMacros
{
    float driftDepthCents;
    float driftRateHz;
    float cutoffScale;
    float subBoost;
    float airBoost;
};

// Renders numSamples samples of two to four voices side by side, one a lane, and adds them into
// left and right sample by sample in the order given: the same samples as renderVoice on each
// voice in turn. All voices are prepared for the same rate.
void renderVoiceGroup (Voice* const* voices,
                       int numVoices,
                       float* left,
                       float* right,
                       int numSamples,
                       const ParameterSnapshot& params,
                       const VoiceMacros& macros) noexcept;

// Renders every sounding voice of voices, in index order, in groups of up to four; a voice left
// over alone renders on its own, where its oscillators fill the lanes instead.
void renderSoundingVoices (Voice* voices,
                           int numVoices,
                           float* left,
                           float* right,
                           int numSamples,
                           const ParameterSnapshot& params,
                           const VoiceMacros& macros) noexcept;
} // namespace morvane
