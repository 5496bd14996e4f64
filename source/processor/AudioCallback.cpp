#include "processor/MorvaneProcessor.h"

#include "engine/SynthEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
struct HostTime
{
    double bpm = 120.0;
    double ppq = -1.0; // negative: no position, the engine keeps its own
};

// A stopped transport counts as no position; the tempo is still taken.
HostTime readHostTime (juce::AudioPlayHead* playHead)
{
    HostTime time;
    if (playHead == nullptr)
        return time;
    const auto position = playHead->getPosition();
    if (!position.hasValue())
        return time;
    if (const auto bpm = position->getBpm())
        time.bpm = *bpm;
    if (position->getIsPlaying())
        if (const auto ppq = position->getPpqPosition())
            if (std::isfinite (*ppq))
                time.ppq = *ppq;
    return time;
}
} // namespace

void MorvaneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    // A host that skips prepareToPlay gets silence rather than reads from unsized lines.
    if (!engine->isPrepared())
    {
        buffer.clear();
        return;
    }

    readParameterSnapshot();
    keyboardState.processNextMidiBuffer (midi, 0, numSamples, true);
    const auto host = readHostTime (getPlayHead());

    // Channels the bus lacks are rendered into a buffer of our own; it grows only when a
    // block is longer than any before (prepareToPlay sizes it for the usual case).
    const auto needed = static_cast<size_t> (numSamples) * 2;
    if (numChannels < 2 && foldBuffer.size() < needed)
        foldBuffer.resize (needed);
    float* left = numChannels > 0 ? buffer.getWritePointer (0) : foldBuffer.data();
    float* right = numChannels > 1 ? buffer.getWritePointer (1) : foldBuffer.data() + numSamples;

    // The rate the engine was prepared with: the same as getSampleRate() under a host, and
    // still right when prepareToPlay is called without the host's rate details.
    const double beatsPerSample = host.bpm / 60.0 / static_cast<double> (engine->params.sampleRate);
    int renderedUpTo = 0;
    const auto renderUpTo = [&] (int position)
    {
        if (position <= renderedUpTo)
            return;
        const double ppqAtStart = host.ppq >= 0.0 ? host.ppq + renderedUpTo * beatsPerSample : -1.0;
        engine->renderEngine (left + renderedUpTo, right + renderedUpTo, position - renderedUpTo, host.bpm, ppqAtStart);
        renderedUpTo = position;
    };

    // Render up to each event, then apply it, so every note lands on its own sample.
    for (const auto event : midi)
    {
        renderUpTo (std::min (event.samplePosition, numSamples));
        engine->handleMidiMessage (event.data, event.numBytes);
    }
    renderUpTo (numSamples);

    if (numChannels == 1)
        for (int i = 0; i < numSamples; ++i)
            left[i] = (left[i] + right[i]) * 0.5f;

    for (int channel = 2; channel < numChannels; ++channel)
        buffer.clear (channel, 0, numSamples);
}
