#pragma once

#include "processor/ParameterLayout.h"
#include "processor/ParameterSnapshotReader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace morvane
{
struct SynthEngine;
}

class MorvaneProcessor : public juce::AudioProcessor
{
public:
    MorvaneProcessor();
    ~MorvaneProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    // Defined with the plug-in's entry point, so that this library needs nothing of the editor.
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Copies every parameter's current value into the engine's snapshot; once per block.
    void readParameterSnapshot();

    // Rolls a new effect character onto the effect parameters and returns its display
    // name. Message thread only.
    juce::String randomizeFx();

    void selectProgramByName (const juce::String& name);

    void scanUserPresets();
    bool saveUserPreset (const juce::String& name);
    bool deleteUserPreset (int programNumber);
    juce::StringArray getUserPresetNames() const;
    // The file a listed user program was found as; none for any other number.
    juce::File getUserPresetFile (int programNumber) const;
    // Changes with every scan, so that a view of the list knows when to rebuild.
    int getUserPresetListVersion() const { return userPresetListVersion.load(); }
    static juce::File userPresetFolder();
    static juce::File userPresetFile (const juce::String& name);
    static bool userPresetExists (const juce::String& name);
    static void migrateLegacyPresets (const juce::File& destinationFolder);

    // What the processor keeps to itself, read-only, for tests and benchmarks.
    struct Inspection
    {
        const morvane::SynthEngine& engine;
        const std::array<std::atomic<float>*, morvane::numGateSteps>& gateStepValues;
        int lastFxCharacter;
    };
    Inspection inspect() const noexcept;

    // Declaration order is construction order. The editor reaches the parameters and the
    // keyboard; everything else is the processor's own.
private:
    int lastFxCharacter = -1;

public:
    juce::AudioProcessorValueTreeState parameters;
    juce::MidiKeyboardState keyboardState;

private:
    // On the heap so that this header, which the editor includes, needs none of the engine's.
    const std::unique_ptr<morvane::SynthEngine> engine;
    std::array<std::atomic<float>*, morvane::numGateSteps> gateStepValues{};
    // Written by the host's thread, read by the editor's timer.
    std::atomic<int> currentProgram{0};
    juce::StringArray userPresetNames;
    juce::CriticalSection userPresetLock;

    morvane::ParameterSnapshotReader snapshotReader; // after parameters, whose values it holds

    // The host's program parameter is sized once, from the programs there are when it is created:
    // telling it of a program beyond that count makes JUCE's VST3 client load its last program over
    // the current sound.
    int programsAtCreation = 0;
    void tellHostProgramChanged();

    // The file of each entry of userPresetNames, in the same order and under the same lock: a listed name
    // need not lead back to its file by the naming rule (characters a name cannot hold, white space at
    // either end, the extension's letter case).
    juce::Array<juce::File> userPresetFiles;
    std::atomic<int> userPresetListVersion{0};
    void selectProgramByFile (const juce::File& file);

    // Render space for the channels a mono (or empty) output lacks; processBlock lives in AudioCallback.cpp.
    std::vector<float> foldBuffer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MorvaneProcessor)
};
