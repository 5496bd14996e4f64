/*
 * Helpers shared by the processor tests: finding parameters by ID, reading and setting them in
 * plain units, and moving all of them away from their defaults by seed. The file also packs and
 * unpacks the saved state. State blobs use the layout of JUCE's copyXmlToBinary, so stateText,
 * blobFromXml and blobFromText let tests read and edit saved XML.
 */
#pragma once

#include "processor/MorvaneProcessor.h"
#include "support/TemporaryHome.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace juce
{
// Lets test failures show the names.
inline void PrintTo (const StringArray& array, std::ostream* os)
{
    *os << "{\"" << array.joinIntoString ("\", \"") << "\"}";
}
} // namespace juce

namespace morvane_test
{
using TemporaryHome = morvane::support::TemporaryHome;

// Aborts the whole test program on an unknown ID instead of returning null, because callers use
// the reference directly.
inline juce::RangedAudioParameter& parameter (MorvaneProcessor& processor, const juce::String& id)
{
    auto* found = processor.parameters.getParameter (id);
    if (found == nullptr)
        std::abort();
    return *found;
}

inline float valueInUnits (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getValue());
}

inline float valueInUnits (MorvaneProcessor& processor, const juce::String& id)
{
    return valueInUnits (parameter (processor, id));
}

inline float defaultInUnits (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getDefaultValue());
}

inline void setInUnits (MorvaneProcessor& processor, const juce::String& id, float value)
{
    auto& p = parameter (processor, id);
    p.setValueNotifyingHost (p.convertTo0to1 (value));
}

inline std::vector<juce::RangedAudioParameter*> rangedParameters (MorvaneProcessor& processor)
{
    std::vector<juce::RangedAudioParameter*> result;
    for (auto* base : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (base))
            result.push_back (ranged);
    return result;
}

// Moves every parameter, the gate steps included, away from its default to a value that depends on the seed.
inline void scrambleParameters (MorvaneProcessor& processor, int seed)
{
    // A fixed seed gives the same random sequence, so a seed yields the same values as long as
    // rangedParameters keeps its order.
    juce::Random random (seed);
    for (auto* p : rangedParameters (processor))
    {
        const auto defaultValue = p->getDefaultValue();
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (p))
        {
            const auto count = choice->choices.size();
            // The offset of 1 plus a draw below count - 1 skips the default: with four choices and
            // default 1, the index runs over 2, 3 and 0. count must be at least two for the draw
            // range to be non-empty.
            const auto index = (juce::roundToInt (defaultInUnits (*p)) + 1 + random.nextInt (count - 1)) % count;
            p->setValueNotifyingHost (p->convertTo0to1 (static_cast<float> (index)));
        }
        else if (p->isBoolean())
        {
            p->setValueNotifyingHost (defaultValue < 0.5f ? 1.0f : 0.0f);
        }
        else
        {
            auto value = random.nextFloat();
            // A normalised value within 0.1 of the default is moved by half the range with
            // wrap-around, which leaves it at least 0.4 away: default 0.5 with a draw of 0.55
            // gives 0.05.
            if (std::abs (value - defaultValue) < 0.1f)
                value = std::fmod (value + 0.5f, 1.0f);
            p->setValueNotifyingHost (value);
        }
    }
}

inline std::vector<float> normalisedValues (MorvaneProcessor& processor)
{
    std::vector<float> values;
    for (auto* p : rangedParameters (processor))
        values.push_back (p->getValue());
    return values;
}

inline juce::MemoryBlock stateOf (MorvaneProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

inline juce::String stateText (const juce::MemoryBlock& blob)
{
    // copyXmlToBinary writes an 8-byte header before the UTF-8 text and a terminating zero after
    // it. Both are skipped, so a 20-byte blob yields 11 bytes of text; anything shorter than 9
    // bytes yields an empty string.
    if (blob.getSize() < 9)
        return {};
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8,
                                   static_cast<int> (blob.getSize() - 9));
}

inline juce::MemoryBlock blobFromXml (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

inline juce::MemoryBlock blobFromText (const juce::String& text)
{
    const auto xml = juce::parseXML (text);
    // Unparseable XML aborts the test program rather than producing an empty blob.
    if (xml == nullptr)
        std::abort();
    return blobFromXml (*xml);
}
} // namespace morvane_test
