#pragma once

#include "Check.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// What the checks do with an instance the way a host does: make one, save it, and look into what it saved.

std::unique_ptr<juce::AudioPluginInstance>
create (juce::AudioPluginFormatManager& formats, const juce::PluginDescription& description, Check& check);

juce::MemoryBlock stateOf (juce::AudioPluginInstance& instance);

// The instrument's own state inside what the host keeps: JUCE's host wraps the component's state in base64,
// and the instrument's blob leads the component's state.
std::unique_ptr<juce::XmlElement> instrumentState (juce::AudioPluginInstance& instance);

// A value of the instrument's state by parameter id, empty when it has none.
juce::String stateValue (const juce::XmlElement& state, const juce::String& id);

// Every own parameter of actual as the host reads it (value and text) against expected's.
bool sameParameters (juce::AudioPluginInstance& actual,
                     juce::AudioPluginInstance& expected,
                     const juce::String& what,
                     Check& check);

// The client's program parameter as the host sees it, or null.
juce::AudioProcessorParameter* programParameter (juce::AudioPluginInstance& instance);
