#include "processor/ParameterSnapshotReader.h"

#include "processor/MorvaneProcessor.h"

#include "engine/SynthEngine.h"

namespace morvane
{
ParameterSnapshotReader::ParameterSnapshotReader (const juce::AudioProcessorValueTreeState& parameters)
{
    for (size_t i = 0; i < values.size(); ++i)
    {
        values[i] = parameters.getRawParameterValue (parameterTable[i].id);
        jassert (values[i] != nullptr); // the layout is built from the same table
    }
}

void ParameterSnapshotReader::read (ParameterSnapshot& snapshot) const noexcept
{
    for (size_t i = 0; i < values.size(); ++i)
    {
        const auto raw = values[i]->load (std::memory_order_relaxed);
        const auto& field = parameterTable[i].field;
        // Choice values arrive as floats; truncation keeps an index a hair below the next one where it is.
        if (field.real != nullptr)
            snapshot.*field.real = raw;
        else if (field.index != nullptr)
            snapshot.*field.index = static_cast<int32_t> (raw);
        else if (field.flag != nullptr)
            snapshot.*field.flag = raw > 0.5f;
        else
            snapshot.gateSteps[field.gateStep] = raw > 0.5f;
    }
}
} // namespace morvane

void MorvaneProcessor::readParameterSnapshot() { snapshotReader.read (engine->params); }
