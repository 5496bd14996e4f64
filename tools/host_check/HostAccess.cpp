/*
 * Treats a loaded plug-in the way a host does. It creates an instance at 48 kHz with 512-sample
 * blocks, saves the instance's state, and digs the instrument's own XML out of the host's wrapper.
 * It also compares the leading parameters of two instances by value and by displayed text.
 * Failures are reported to the shared Check rather than stopping the run.
 */
#include "HostAccess.h"

#include "processor/ParameterTable.h"

#include <cmath>

namespace
{
constexpr int numOwnParameters = morvane::numParameters;
} // namespace

std::unique_ptr<juce::AudioPluginInstance>
create (juce::AudioPluginFormatManager& formats, const juce::PluginDescription& description, Check& check)
{
    juce::String error;
    auto instance = formats.createPluginInstance (description, 48000.0, 512, error);
    check.expect (instance != nullptr, "instance created (" + error + ")");
    return instance;
}

juce::MemoryBlock stateOf (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock block;
    instance.getStateInformation (block);
    return block;
}

std::unique_ptr<juce::XmlElement> instrumentState (juce::AudioPluginInstance& instance)
{
    const auto hostState = stateOf (instance);
    const auto wrapper =
        juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
    // Each unwrapping step returns null when it fails: the host state is not readable XML, there
    // is no IComponent child, or the base64 does not decode.
    if (wrapper == nullptr)
        return nullptr;
    const auto* component = wrapper->getChildByName ("IComponent");
    if (component == nullptr)
        return nullptr;
    juce::MemoryBlock data;
    if (!data.fromBase64Encoding (component->getAllSubText()))
        return nullptr;
    return juce::AudioProcessor::getXmlFromBinary (data.getData(), static_cast<int> (data.getSize()));
}

juce::String stateValue (const juce::XmlElement& state, const juce::String& id)
{
    // Only direct children are searched, and the first child with a matching id wins. A matching
    // child with no value attribute also gives an empty string.
    for (auto* child : state.getChildIterator())
        if (child->getStringAttribute ("id") == id)
            return child->getStringAttribute ("value");
    return {};
}

bool sameParameters (juce::AudioPluginInstance& actual,
                     juce::AudioPluginInstance& expected,
                     const juce::String& what,
                     Check& check)
{
    const auto& a = actual.getParameters();
    const auto& e = expected.getParameters();
    // Only the first numOwnParameters of each instance are compared, so the parameters the client
    // appends after them play no part.
    if (!check.expect (a.size() >= numOwnParameters && e.size() >= numOwnParameters, what + ": parameters present"))
        return false;

    bool same = true;
    for (int i = 0; i < numOwnParameters; ++i)
    {
        const auto text = a[i]->getText (a[i]->getValue(), 64);
        const auto expectedText = e[i]->getText (e[i]->getValue(), 64);
        // The expect call sits left of &&, so it runs for every parameter even after a mismatch,
        // and each difference is reported. Values count as equal within 1e-6 of each other.
        same = check.expect (std::abs (a[i]->getValue() - e[i]->getValue()) < 1.0e-6f && text == expectedText,
                             what + ": " + a[i]->getName (64) + " is " + text + ", expected " + expectedText) &&
               same;
    }
    return same;
}

juce::AudioProcessorParameter* programParameter (juce::AudioPluginInstance& instance)
{
    const auto& params = instance.getParameters();
    // The search starts past the own parameters, so an own parameter titled Program cannot be
    // returned.
    for (int i = numOwnParameters; i < params.size(); ++i)
        if (params[i]->getName (64) == "Program")
            return params[i];
    return nullptr;
}
