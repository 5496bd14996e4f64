#include "processor/MorvaneProcessor.h"

namespace
{
float readRaw (const juce::AudioProcessorValueTreeState& tree, const char* id) noexcept
{
    auto* value = tree.getRawParameterValue (id);
    jassert (value != nullptr); // every id read here is in the layout
    return value->load (std::memory_order_relaxed);
}

// Choice values arrive as floats; truncation keeps an index a hair below the next one where it is.
int32_t readChoice (const juce::AudioProcessorValueTreeState& tree, const char* id) noexcept
{
    return static_cast<int32_t> (readRaw (tree, id));
}

bool isOn (float raw) noexcept { return raw > 0.5f; }
} // namespace

void MorvaneProcessor::readParameterSnapshot()
{
    auto& p = engine.params;
    const auto& t = parameters;

    p.droneLevel = readRaw (t, "droneLevel");
    p.droneDetune = readRaw (t, "droneDetune");
    p.droneFold = readRaw (t, "droneFold");
    p.droneSub = readRaw (t, "droneSub");
    p.metalLevel = readRaw (t, "metalLevel");
    p.metalResonance = readRaw (t, "metalResonance");
    p.metalTone = readRaw (t, "metalTone");
    p.airLevel = readRaw (t, "airLevel");
    p.airMotion = readRaw (t, "airMotion");
    p.pianoLevel = readRaw (t, "pianoLevel");
    p.pianoBreak = readRaw (t, "pianoBreak");
    p.whisperLevel = readRaw (t, "whisperLevel");
    p.whisperDemon = readRaw (t, "whisperDemon");
    p.bellLevel = readRaw (t, "bellLevel");
    p.bellSinister = readRaw (t, "bellSinister");
    p.cutoff = readRaw (t, "cutoff");
    p.resonance = readRaw (t, "resonance");
    p.envAmount = readRaw (t, "envAmount");
    p.attack = readRaw (t, "attack");
    p.decay = readRaw (t, "decay");
    p.sustain = readRaw (t, "sustain");
    p.release = readRaw (t, "release");
    p.wrell = readRaw (t, "wrell");
    p.morvane = readRaw (t, "morvane");
    p.ringMix = readRaw (t, "ringMix");
    p.ringFreq = readRaw (t, "ringFreq");
    p.wobble = readRaw (t, "wobble");
    p.gateDepth = readRaw (t, "gateDepth");
    p.gateRate = readChoice (t, "gateRate");
    for (size_t step = 0; step < gateStepValues.size(); ++step)
        p.gateSteps[step] = isOn (gateStepValues[step]->load (std::memory_order_relaxed));
    p.distDrive = readRaw (t, "distDrive");
    p.distTone = readRaw (t, "distTone");
    p.distMix = readRaw (t, "distMix");
    p.distType = readChoice (t, "distType");
    p.delayMix = readRaw (t, "delayMix");
    p.delayFeedback = readRaw (t, "delayFeedback");
    p.delayTime = readChoice (t, "delayTime");
    p.reverbMix = readRaw (t, "reverbMix");
    p.reverbSize = readRaw (t, "reverbSize");
    p.symphonyLevel = readRaw (t, "symphonyLevel");
    p.symphonyTwist = readRaw (t, "symphonyTwist");
    p.ghostLevel = readRaw (t, "ghostLevel");
    p.ghostBreak = readRaw (t, "ghostBreak");
    p.organLevel = readRaw (t, "organLevel");
    p.organDement = readRaw (t, "organDement");
    p.organStops = readRaw (t, "organStops");
    p.heartLevel = readRaw (t, "heartLevel");
    p.heartRate = readRaw (t, "heartRate");
    p.heartPanic = readRaw (t, "heartPanic");
    p.chainLevel = readRaw (t, "chainLevel");
    p.chainRattle = readRaw (t, "chainRattle");
    p.chainRust = readRaw (t, "chainRust");
    p.stingType = readChoice (t, "stingType");
    p.stingLevel = readRaw (t, "stingLevel");
    p.stingZone = isOn (readRaw (t, "stingZone"));
    p.outputDb = readRaw (t, "outputDb");
}
