// Arbitrary bytes as the state a host hands back.

#include "FuzzSupport.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace
{
bool sameNumber (const juce::String& a, const juce::String& b)
{
    const auto x = a.getDoubleValue();
    const auto y = b.getDoubleValue();
    return std::abs (x - y) <= 1.0e-6 * std::max (1.0, std::abs (x));
}

juce::String shortText (const juce::XmlElement& element)
{
    return element.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).substring (0, 200);
}

// Two states hold the same elements with the same attributes in the same order; a "value" may differ by a
// rounding step. Prints the first difference.
bool sameStates (const juce::MemoryBlock& first, const juce::MemoryBlock& second)
{
    const auto a = juce::AudioProcessor::getXmlFromBinary (first.getData(), static_cast<int> (first.getSize()));
    const auto b = juce::AudioProcessor::getXmlFromBinary (second.getData(), static_cast<int> (second.getSize()));
    if (a == nullptr || b == nullptr)
        return a == b;

    std::vector<std::pair<const juce::XmlElement*, const juce::XmlElement*>> pending{{a.get(), b.get()}};
    while (!pending.empty())
    {
        const auto [x, y] = pending.back();
        pending.pop_back();
        bool same = x->getTagName() == y->getTagName() && x->getNumAttributes() == y->getNumAttributes() &&
                    x->getNumChildElements() == y->getNumChildElements();
        for (int i = 0; same && i < x->getNumAttributes(); ++i)
            same = x->getAttributeName (i) == y->getAttributeName (i) &&
                   (x->getAttributeValue (i) == y->getAttributeValue (i) ||
                    (x->getAttributeName (i) == "value" &&
                     sameNumber (x->getAttributeValue (i), y->getAttributeValue (i))));
        if (!same)
        {
            std::fprintf (stderr, "states differ at\n  %s\n  %s\n", shortText (*x).toRawUTF8(),
                          shortText (*y).toRawUTF8());
            return false;
        }
        for (int i = 0; i < x->getNumChildElements(); ++i)
            pending.emplace_back (x->getChildElement (i), y->getChildElement (i));
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    morvane_fuzz::environment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace morvane_fuzz;
    if (size > INT_MAX)
        return 0;

    MorvaneProcessor processor;
    processor.setStateInformation (data, static_cast<int> (size));
    expectLegalParameters (processor);

    // Whatever was accepted is saved so that it restores to the same values and program, and saves the same
    // state again.
    const auto saved = stateOf (processor);
    MorvaneProcessor restored;
    restored.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    expectValues (restored, normalisedValues (processor), "a saved state restores other values");
    if (restored.getCurrentProgram() != processor.getCurrentProgram())
        fail ("a saved state restores another program");
    if (!sameStates (stateOf (restored), saved))
        fail ("a restored state saves another state");
    return 0;
}
