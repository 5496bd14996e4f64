#include "processor/ParameterLayout.h"

#include "processor/ParameterValueText.h"

namespace morvane
{
namespace
{
    constexpr int versionHint = 1;

    juce::ParameterID parameterId (const juce::String& id) { return {id, versionHint}; }

    void addChoiceParameter (
        ParameterList& list, const char* id, const char* name, const juce::StringArray& choices, int defaultIndex)
    {
        list.push_back (std::make_unique<juce::AudioParameterChoice> (parameterId (id), name, choices, defaultIndex));
    }

    void addBoolParameter (ParameterList& list, const juce::String& id, const juce::String& name, bool defaultValue)
    {
        list.push_back (std::make_unique<juce::AudioParameterBool> (parameterId (id), name, defaultValue));
    }
} // namespace

juce::String gateStepId (int step) { return "gate" + juce::String (step); }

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
    constexpr float linear = -1.0f;

    addFloatParameter (list, "droneLevel", "Drone Level", 0.0f, 1.0f, 0.8f, linear, "");
    addFloatParameter (list, "droneDetune", "Drone Detune", 0.0f, 1.0f, 0.35f, linear, "");
    addFloatParameter (list, "droneFold", "Drone Fold", 0.0f, 1.0f, 0.2f, linear, "");
    addFloatParameter (list, "droneSub", "Drone Sub", 0.0f, 1.0f, 0.3f, linear, "");
    addFloatParameter (list, "metalLevel", "Metal Level", 0.0f, 1.0f, 0.4f, linear, "");
    addFloatParameter (list, "metalResonance", "Metal Resonance", 0.0f, 1.0f, 0.7f, linear, "");
    addFloatParameter (list, "metalTone", "Metal Tone", 0.0f, 1.0f, 0.5f, linear, "");
    addFloatParameter (list, "airLevel", "Air Level", 0.0f, 1.0f, 0.25f, linear, "");
    addFloatParameter (list, "airMotion", "Air Motion", 0.0f, 1.0f, 0.4f, linear, "");
    addFloatParameter (list, "pianoLevel", "Piano Level", 0.0f, 1.0f, 0.0f, linear, "");
    addFloatParameter (list, "pianoBreak", "Piano Break", 0.0f, 1.0f, 0.5f, linear, "");
    addFloatParameter (list, "whisperLevel", "Whisper Level", 0.0f, 1.0f, 0.0f, linear, "");
    addFloatParameter (list, "whisperDemon", "Whisper Demon", 0.0f, 1.0f, 0.4f, linear, "");
    addFloatParameter (list, "bellLevel", "Hell's Bells Level", 0.0f, 1.0f, 0.0f, linear, "");
    addFloatParameter (list, "bellSinister", "Hell's Bells Sinister", 0.0f, 1.0f, 0.3f, linear, "");
    addFloatParameter (list, "symphonyLevel", "Twisted Strings Level", 0.0f, 1.0f, 0.0f, linear, "");
    addFloatParameter (list, "symphonyTwist", "Twisted Strings Sinister", 0.0f, 1.0f, 0.3f, linear, "");
    addFloatParameter (list, "ghostLevel", "Ghost Piano Level", 0.0f, 1.0f, 0.0f, linear, "");
    addFloatParameter (list, "ghostBreak", "Ghost Piano Break", 0.0f, 1.0f, 0.5f, linear, "");
    addFloatParameter (list, "organLevel", "Organ Level", 0.0f, 1.0f, 0.0f, linear, "");
    addFloatParameter (list, "organDement", "Organ Dement", 0.0f, 1.0f, 0.5f, linear, "");
    addFloatParameter (list, "organStops", "Organ Stops", 0.0f, 1.0f, 0.5f, linear, "");
    addFloatParameter (list, "heartLevel", "Heartbeat Level", 0.0f, 1.0f, 0.0f, linear, "");
    addFloatParameter (list, "heartRate", "Heartbeat Rate", 30.0f, 200.0f, 70.0f, 80.0f, "BPM");
    addFloatParameter (list, "heartPanic", "Heartbeat Panic", 0.0f, 1.0f, 0.2f, linear, "");
    addFloatParameter (list, "chainLevel", "Chains Level", 0.0f, 1.0f, 0.0f, linear, "");
    addFloatParameter (list, "chainRattle", "Chains Rattle", 0.0f, 1.0f, 0.4f, linear, "");
    addFloatParameter (list, "chainRust", "Chains Rust", 0.0f, 1.0f, 0.5f, linear, "");
    addFloatParameter (list, "cutoff", "Cutoff", 40.0f, 16000.0f, 2500.0f, 1200.0f, "Hz");
    addFloatParameter (list, "resonance", "Resonance", 0.0f, 1.0f, 0.25f, linear, "");
    addFloatParameter (list, "envAmount", "Filter Env", 0.0f, 1.0f, 0.3f, linear, "");
    addFloatParameter (list, "attack", "Attack", 0.001f, 10.0f, 1.2f, 0.8f, "s");
    addFloatParameter (list, "decay", "Decay", 0.01f, 10.0f, 1.0f, 1.0f, "s");
    addFloatParameter (list, "sustain", "Sustain", 0.0f, 1.0f, 0.8f, linear, "");
    addFloatParameter (list, "release", "Release", 0.01f, 15.0f, 3.0f, 2.0f, "s");
    addFloatParameter (list, "wrell", "MORVANE", 0.0f, 1.0f, 0.3f, linear, "");
    addFloatParameter (list, "morvane", "CRUSH", 0.0f, 1.0f, 0.15f, linear, "");
    addFloatParameter (list, "ringMix", "Ring Mix", 0.0f, 1.0f, 0.0f, linear, "");
    addFloatParameter (list, "ringFreq", "Ring Freq", 5.0f, 2000.0f, 120.0f, 150.0f, "Hz");
    addFloatParameter (list, "wobble", "Wobble", 0.0f, 1.0f, 0.15f, linear, "");
    addFloatParameter (list, "gateDepth", "Gate Depth", 0.0f, 1.0f, 0.0f, linear, "");

    addChoiceParameter (list, "gateRate", "Gate Rate", {"1/8", "1/16", "1/32", "1/16T"}, 1);

    for (int step = 0; step < numGateSteps; ++step)
        addBoolParameter (list, gateStepId (step), "Gate Step " + juce::String (step + 1),
                          defaultGatePattern[static_cast<size_t> (step)]);

    addFloatParameter (list, "distDrive", "Distortion Drive", 0.0f, 1.0f, 0.0f, linear, "");
    addFloatParameter (list, "distTone", "Distortion Tone", 0.0f, 1.0f, 0.7f, linear, "");
    addFloatParameter (list, "distMix", "Distortion Mix", 0.0f, 1.0f, 1.0f, linear, "");
    addChoiceParameter (list, "distType", "Distortion Type",
                        {"Tube", "Tape", "Fuzz", "Wavefold", "Bitcrush", "Blown Speaker"}, 0);
    addFloatParameter (list, "delayMix", "Delay Mix", 0.0f, 1.0f, 0.15f, linear, "");
    addFloatParameter (list, "delayFeedback", "Delay Feedback", 0.0f, 0.95f, 0.45f, linear, "");
    addChoiceParameter (list, "delayTime", "Delay Time", {"1/4", "1/8.", "1/8", "1/16"}, 1);
    addFloatParameter (list, "reverbMix", "Reverb Mix", 0.0f, 1.0f, 0.35f, linear, "");
    addFloatParameter (list, "reverbSize", "Reverb Size", 0.0f, 1.0f, 0.7f, linear, "");
    addFloatParameter (list, "stingLevel", "Sting Level", 0.0f, 1.0f, 0.8f, linear, "");
    addChoiceParameter (list, "stingType", "Sting Type", {"Slam", "Shriek Stabs", "Sub Boom", "Metal Crash"}, 0);
    addBoolParameter (list, "stingZone", "Sting Zone (C6+)", true);
    addFloatParameter (list, "outputDb", "Output", -36.0f, 6.0f, -6.0f, linear, "dB");

    return {list.begin(), list.end()};
}
} // namespace morvane
