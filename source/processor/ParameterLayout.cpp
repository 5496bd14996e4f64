#include "processor/ParameterLayout.h"

#include "processor/ParameterValueText.h"

#include <atomic>

namespace morvane
{
namespace
{
    constexpr int versionHint = 1;

    juce::ParameterID parameterId (const char* id) { return {id, versionHint}; }

    void addChoiceParameter (
        ParameterList& list, const char* id, const char* name, const juce::StringArray& choices, int defaultIndex)
    {
        list.push_back (std::make_unique<juce::AudioParameterChoice> (parameterId (id), name, choices, defaultIndex));
    }

    // JUCE's bool parameter keeps whatever normalised value it is handed, while the tree, the saved state and
    // the engine see it snapped: a host that sends 0.3 would read back 0.3, save 0, and a restore that finds
    // the tree at 0 already would leave 0.3 standing. This one stores only 0 or 1 (at least a half is on), so
    // every reader agrees. One relaxed atomic store: fine on the audio thread, where a block's changes land.
    // JUCE's non-virtual get() reads the base's own value, which never moves from the default: read a switch
    // through getValue or the parameter tree.
    class SwitchParameter final : public juce::AudioParameterBool
    {
    public:
        SwitchParameter (const juce::ParameterID& id, const juce::String& displayName, bool defaultValue) :
            juce::AudioParameterBool (id, displayName, defaultValue), value (defaultValue ? 1.0f : 0.0f)
        {
        }

    private:
        float getValue() const override { return value.load (std::memory_order_relaxed); }

        // NaN compares false, so it reads as off.
        void setValue (float newValue) override
        {
            value.store (newValue >= 0.5f ? 1.0f : 0.0f, std::memory_order_relaxed);
        }

        std::atomic<float> value;
    };

    void addBoolParameter (ParameterList& list, const char* id, const char* name, bool defaultValue)
    {
        list.push_back (std::make_unique<SwitchParameter> (parameterId (id), name, defaultValue));
    }
} // namespace

juce::String gateStepId (int step) { return gateStepParameter (step).id; }

juce::StringArray choiceNames (const ParameterSpec& spec) { return {spec.choices.names, spec.choices.count}; }

void addFloatParameter (ParameterList& list,
                        const char* id,
                        const char* name,
                        float minimum,
                        float maximum,
                        float defaultValue,
                        float skewCentre,
                        const char* unit)
{
    juce::NormalisableRange<float> range (minimum, maximum, 0.0f, 1.0f);
    if (skewCentre > 0.0f)
        range.setSkewForCentre (skewCentre);

    const juce::String unitText (unit);
    auto attributes = juce::AudioParameterFloatAttributes()
                          .withLabel (unitText)
                          .withStringFromValueFunction ([unitText] (float value, int maximumStringLength)
                                                        { return valueToText (unitText, value, maximumStringLength); })
                          .withValueFromStringFunction ([unitText] (const juce::String& text)
                                                        { return textToValue (unitText, text); });

    list.push_back (
        std::make_unique<juce::AudioParameterFloat> (parameterId (id), name, range, defaultValue, attributes));
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    ParameterList list;
    for (const auto& p : parameterTable)
    {
        switch (p.kind)
        {
            case ParameterKind::continuous:
                addFloatParameter (list, p.id, p.name, p.minimum, p.maximum, p.defaultValue, p.skewCentre, p.unit);
                break;
            case ParameterKind::choice:
                addChoiceParameter (list, p.id, p.name, choiceNames (p), static_cast<int> (p.defaultValue));
                break;
            case ParameterKind::toggle:
                addBoolParameter (list, p.id, p.name, p.defaultValue > 0.5f);
                break;
        }
    }
    return {list.begin(), list.end()};
}
} // namespace morvane
