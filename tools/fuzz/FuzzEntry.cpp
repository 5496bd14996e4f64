// The plug-in's entry point for the fuzz build, which leaves the editor out: no input opens a window.
#include "processor/MorvaneProcessor.h"

juce::AudioProcessorEditor* MorvaneProcessor::createEditor() { return nullptr; }

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new MorvaneProcessor(); }
