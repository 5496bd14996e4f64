#include "processor/MorvaneProcessor.h"
#include "processor/NumberText.h"
#include "processor/state/FactoryPresets.h"
#include "processor/state/PresetFiles.h"
#include "processor/state/XmlChecks.h"

#include <limits>

namespace
{
// Snapping first keeps choice and bool parameters on whole indexes and clamps anything out of range.
void setInUnits (juce::RangedAudioParameter& parameter, float value)
{
    const auto& range = parameter.getNormalisableRange();
    parameter.setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (value)));
}

// A preset's "value" text, or 0 when it is missing or no number (NaN included: clamping cannot bring it into
// range, and a NaN choice index would point anywhere).
float presetValue (const juce::ValueTree& entry)
{
    const auto value = morvane::readValue (entry.getProperty ("value").toString());
    const auto largest = static_cast<double> (std::numeric_limits<float>::max());
    return static_cast<float> (juce::jlimit (-largest, largest, value));
}

// Parsed from its text, so that the parser has no file to resolve a document type against: a preset from
// elsewhere must not make us read whatever other file it names. Only a small regular file is read at all.
std::unique_ptr<juce::XmlElement> parsePresetFile (const juce::File& file)
{
    auto data = morvane::readRegularFile (file, morvane::maxPresetFileBytes);
    if (!data.has_value())
        return nullptr;
    // A zero after the bytes: JUCE reads one byte past a file that is only a byte-order mark.
    const auto size = static_cast<int> (data->getSize());
    data->append ("", 1);
    return morvane::parseOutsideXml (juce::String::createStringFromData (data->getData(), size));
}
} // namespace

int MorvaneProcessor::getNumPrograms()
{
    const juce::ScopedLock lock (userPresetLock);
    return morvane::getNumFactoryPresets() + userPresetNames.size();
}

int MorvaneProcessor::getCurrentProgram() { return currentProgram; }

const juce::String MorvaneProcessor::getProgramName (int index)
{
    const auto numFactory = morvane::getNumFactoryPresets();
    if (index >= 0 && index < numFactory)
        return morvane::factoryPresets()[static_cast<size_t> (index)].name;
    if (index < 0)
        return {};

    const juce::ScopedLock lock (userPresetLock);
    return userPresetNames[index - numFactory];
}

void MorvaneProcessor::changeProgramName (int, const juce::String&) {}

void MorvaneProcessor::setCurrentProgram (int index)
{
    if (static_cast<unsigned int> (index) >= static_cast<unsigned int> (getNumPrograms()))
        return;

    if (index < morvane::getNumFactoryPresets())
    {
        currentProgram = index;

        for (auto* base : getParameters())
            if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (base))
                if (!morvane::isGateStep (parameter->getParameterID().toRawUTF8()))
                    parameter->setValueNotifyingHost (parameter->getDefaultValue());

        for (const auto& entry : morvane::factoryPresets()[static_cast<size_t> (index)].values)
            if (auto* parameter = parameters.getParameter (entry.id))
                setInUnits (*parameter, entry.value);
        return;
    }

    // The file the entry was listed from: its name need not lead back to it by the naming rule.
    const auto xml = parsePresetFile (getUserPresetFile (index));
    if (xml == nullptr)
        return;

    currentProgram = index;

    const auto preset = juce::ValueTree::fromXml (*xml);
    for (auto* base : getParameters())
    {
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (base))
        {
            const auto entry = preset.getChildWithProperty ("id", parameter->getParameterID());
            const auto value =
                entry.isValid() ? presetValue (entry) : parameter->convertFrom0to1 (parameter->getDefaultValue());
            setInUnits (*parameter, value);
        }
    }
}

void MorvaneProcessor::selectProgramByName (const juce::String& name)
{
    for (int index = getNumPrograms() - 1; index >= 0; --index)
    {
        if (getProgramName (index) == name)
        {
            currentProgram = index;
            return;
        }
    }
}
