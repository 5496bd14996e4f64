#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

namespace morvane
{
using ParameterList = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;

constexpr int numGateSteps = 16;

// Default on/off pattern of the gate steps, step 0 first.
constexpr std::array<bool, numGateSteps> defaultGatePattern{true, false, true,  true, false, true, false, true,
                                                            true, false, false, true, false, true, true,  false};

// "gate0" to "gate15".
juce::String gateStepId (int step);

// A skewCentre of 0 or below gives a linear range.
void addFloatParameter (ParameterList& list,
                        const char* id,
                        const char* name,
                        float minimum,
                        float maximum,
                        float defaultValue,
                        float skewCentre,
                        const char* unit);

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace morvane
