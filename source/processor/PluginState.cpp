#include "processor/MorvaneProcessor.h"

#include <cmath>

namespace
{
// JUCE reads "nan" as NaN, which no range clamps and which would reach the engine as a parameter value.
// Such a value counts as no number, like any other text that is none.
void replaceNaNValues (juce::ValueTree& state)
{
    const juce::Identifier valueId ("value");
    for (auto child : state)
        if (child.hasProperty (valueId) && std::isnan (static_cast<double> (child.getProperty (valueId))))
            child.setProperty (valueId, 0, nullptr);
}
} // namespace

void MorvaneProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    state.setProperty ("program", currentProgram, nullptr);
    state.setProperty ("programName", getProgramName (currentProgram), nullptr);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void MorvaneProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || !xml->hasTagName ("MORVANE"))
        return;

    auto state = juce::ValueTree::fromXml (*xml);
    replaceNaNValues (state);

    currentProgram = static_cast<int> (state.getProperty ("program"));

    const auto name = state.getProperty ("programName").toString();
    if (name.isNotEmpty())
        selectProgramByName (name);

    // JUCE's VST3 client hands the restored number to its program parameter, which takes a number past the end
    // of its list for the last program and loads that over the state restored here. A number that names no
    // program therefore becomes -1, no program, which it passes on unchanged.
    if (currentProgram >= getNumPrograms())
        currentProgram = -1;

    parameters.replaceState (state);
}
