#pragma once

#include "processor/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace morvane
{
// Copies every parameter's raw value into its snapshot field. The values are found by id once, when the
// reader is built, so the audio thread reads plain atomics and never searches the parameter tree.
class ParameterSnapshotReader
{
public:
    explicit ParameterSnapshotReader (const juce::AudioProcessorValueTreeState& parameters);

    // Audio thread, once per block; leaves sampleRate alone.
    void read (ParameterSnapshot& snapshot) const noexcept;

private:
    std::array<const std::atomic<float>*, numParameters> values{}; // in table order
};
} // namespace morvane
