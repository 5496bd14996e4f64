#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace morvane
{
// The window the processor hands to the host; the caller owns it.
juce::AudioProcessorEditor* createEditorFor (juce::AudioProcessor& processor);
} // namespace morvane
