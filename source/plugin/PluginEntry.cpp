// Where the plug-in is assembled: the one place that knows both the processor and the editor.
#include "editor/MorvaneEditor.h"
#include "processor/MorvaneProcessor.h"

juce::AudioProcessorEditor* MorvaneProcessor::createEditor() { return new MorvaneEditor (*this); }

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new MorvaneProcessor(); }
