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
// rounding step. Prints the first difference. Parsed only when the bytes differ, which they seldom do.
bool sameStates (const juce::MemoryBlock& first, const juce::MemoryBlock& second)
{
    if (first == second)
        return true;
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

// Whatever was accepted is saved so that it restores to the same values and program, and saves the same state
// again.
void expectRoundTrip (MorvaneProcessor& processor, morvane_fuzz::ReusedProcessor& reused)
{
    using namespace morvane_fuzz;
    const auto saved = stateOf (processor);
    auto& restored = reused.get();
    restored.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    reused.expectSameAsNew ([&] (MorvaneProcessor& p)
                            { p.setStateInformation (saved.getData(), static_cast<int> (saved.getSize())); },
                            "a reused processor restores a saved state otherwise than a new one");
    expectValues (restored, normalisedValues (processor), "a saved state restores other values");
    if (restored.getCurrentProgram() != processor.getCurrentProgram())
        fail ("a saved state restores another program");
    if (!sameStates (stateOf (restored), saved))
        fail ("a restored state saves another state");
    reused.reset();
}

// The processor that takes the input and the one its saved state goes to, built once: a new pair for every
// input cost most of the time. A new processor's round trip is checked here, once, for every input that leaves
// the processor as it was. Never destroyed, like the environment they stand on.
struct Rig
{
    Rig()
    {
        expectRoundTrip (processor.get(), restored);
        processor.reset();
    }

    morvane_fuzz::Environment& environment = morvane_fuzz::environment(); // first: it sets HOME
    morvane_fuzz::ReusedProcessor processor, restored;
};

Rig& rig()
{
    static auto* instance = new Rig();
    return *instance;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    rig();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > INT_MAX)
        return 0;

    morvane_fuzz::startInput (data, size);
    auto& r = rig();
    auto& processor = r.processor.get();
    processor.setStateInformation (data, static_cast<int> (size));
    r.processor.expectSameAsNew ([&] (MorvaneProcessor& p) { p.setStateInformation (data, static_cast<int> (size)); },
                                 "a reused processor takes a state otherwise than a new one");
    morvane_fuzz::expectLegalParameters (processor);
    if (!r.processor.isUnchanged())
    {
        expectRoundTrip (processor, r.restored);
        r.processor.reset();
    }
    return 0;
}
