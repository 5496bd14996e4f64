#pragma once

#include "processor/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

namespace morvane
{
using ParameterList = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;

// Default on/off pattern of the gate steps, step 0 first.
constexpr std::array<bool, numGateSteps> defaultGatePattern = []
{
    std::array<bool, numGateSteps> pattern{};
    for (int step = 0; step < numGateSteps; ++step)
        pattern[static_cast<size_t> (step)] = gateStepParameter (step).defaultValue > 0.5f;
    return pattern;
}();

// The id of gate step 0 to 15.
juce::String gateStepId (int step);

// A choice entry's names, in index order.
juce::StringArray choiceNames (const ParameterSpec& spec);

// A skewCentre of 0 or below gives a linear range.
void addFloatParameter (ParameterList& list,
                        const char* id,
                        const char* name,
                        float minimum,
                        float maximum,
                        float defaultValue,
                        float skewCentre,
                        const char* unit);

// Every entry of the parameter table, in its order.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace morvane
