#include "processor/MorvaneProcessor.h"
#include "processor/NumberText.h"
#include "processor/state/XmlChecks.h"

#include <cmath>

namespace
{
// Every "value" is read once here, so that JUCE's own reader, which overflows on some outside text, never sees
// one that it would misread, and a NaN (JUCE reads "nan"), which no range clamps, counts as no number: 0.
void cleanValues (juce::ValueTree& state)
{
    const juce::Identifier valueId ("value");
    for (auto child : state)
    {
        if (!child.hasProperty (valueId))
            continue;
        const auto text = child.getProperty (valueId).toString();
        const auto bounded = morvane::withBoundedExponent (text);
        if (std::isnan (bounded.getDoubleValue()))
            child.setProperty (valueId, 0, nullptr);
        else if (bounded != text)
            child.setProperty (valueId, bounded, nullptr);
    }
}

// The text of a blob as copyXmlToBinary writes it: the magic, a length, the text and a terminating zero.
// Empty unless the data is long enough, has the magic and a length above 0; a length past the end of the data
// takes the text up to the end.
juce::String stateText (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356;
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};
    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
    if (length <= 0)
        return {};
    return juce::String::fromUTF8 (static_cast<const char*> (data) + 8, juce::jmin (sizeInBytes - 8, length));
}
} // namespace

void MorvaneProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    const auto program = currentProgram.load();
    state.setProperty ("program", program, nullptr);
    state.setProperty ("programName", getProgramName (program), nullptr);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void MorvaneProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = morvane::parseOutsideXml (stateText (data, sizeInBytes));
    if (xml == nullptr || !xml->hasTagName ("MORVANE"))
        return;

    auto state = juce::ValueTree::fromXml (*xml);
    cleanValues (state);

    currentProgram = morvane::readInteger (state.getProperty ("program").toString());

    const auto name = state.getProperty ("programName").toString();
    if (name.isNotEmpty())
        selectProgramByName (name);

    // JUCE's VST3 client hands the restored number to its program parameter, which was sized from the programs
    // there were when this instance was created; it takes any number past that for its last program and loads
    // that over the state restored here. Such a number, and one that names no program, therefore becomes -1,
    // no program, which it passes on unchanged.
    if (currentProgram >= getNumPrograms() || currentProgram >= programsAtCreation)
        currentProgram = -1;

    parameters.replaceState (state);
}
