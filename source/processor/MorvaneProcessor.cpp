/*
 * Sets up the synth's processor for the host. The constructor builds the parameter tree from the
 * table's layout and lets the snapshot reader look up its values. It then caches each gate step's
 * raw value, scans the user presets and selects program 0. prepareToPlay readies the engine and
 * sizes the fold buffer, and inspect hands out the engine, the gate step values and the last
 * effect character, read-only.
 */
#include "processor/MorvaneProcessor.h"

#include "engine/SynthEngine.h"

#include <algorithm>

MorvaneProcessor::MorvaneProcessor() :
    juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
    parameters (*this, nullptr, "MORVANE", morvane::createParameterLayout()),
    engine (std::make_unique<morvane::SynthEngine>()), snapshotReader (parameters)
{
    // Each gate step is found by id once here, so inspect can return the cached pointers without
    // searching the tree.
    for (int step = 0; step < morvane::numGateSteps; ++step)
        gateStepValues[static_cast<size_t> (step)] =
            parameters.getRawParameterValue (morvane::gateStepParameter (step).id);

    scanUserPresets();
    setCurrentProgram (0);
    // Taken after the scan and the first selection, so the count includes every user preset found
    // at start.
    programsAtCreation = getNumPrograms();
}

MorvaneProcessor::~MorvaneProcessor() = default;

const juce::String MorvaneProcessor::getName() const { return "Morvane"; }

void MorvaneProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    engine->prepare (sampleRate, maximumExpectedSamplesPerBlock);
    // Two floats per sample, so a block of 512 samples gives 1024 floats; a negative size is taken
    // as 0 and leaves the buffer empty.
    foldBuffer.assign (static_cast<size_t> (std::max (maximumExpectedSamplesPerBlock, 0)) * 2, 0.0f);
    keyboardState.reset();
}

void MorvaneProcessor::releaseResources() {}

double MorvaneProcessor::getTailLengthSeconds() const { return 12.0; }

bool MorvaneProcessor::acceptsMidi() const { return true; }

bool MorvaneProcessor::producesMidi() const { return false; }

bool MorvaneProcessor::hasEditor() const { return true; }

bool MorvaneProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // With no output bus the layout reads as disabled, which is neither stereo nor mono, so that
    // layout is refused.
    const auto output =
        layouts.outputBuses.isEmpty() ? juce::AudioChannelSet::disabled() : layouts.outputBuses.getReference (0);
    if (output == juce::AudioChannelSet::stereo())
        return true;
    return output == juce::AudioChannelSet::mono();
}

MorvaneProcessor::Inspection MorvaneProcessor::inspect() const noexcept
{
    return {*engine, gateStepValues, lastFxCharacter};
}
