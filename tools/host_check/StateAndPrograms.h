#pragma once

#include "Check.h"
#include "support/TemporaryHome.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Create it before the first instance: every instance scans (and migrates) the user's preset folders.
using TemporaryHome = morvane::support::TemporaryHome;

// Saves the state of one instance through the bundle, restores it into a second and compares every parameter
// and the program; then the same across the VST3 client for a program number the list no longer holds.
void checkStateRoundTrip (juce::AudioPluginFormatManager& formats,
                          const juce::PluginDescription& description,
                          const TemporaryHome& home,
                          Check& check);

// A state restored on a user program that the instance's list gained after the client had sized its program
// parameter (the editor rescans on opening): the restored values must survive the client.
void checkRestoreAfterTheListGrew (juce::AudioPluginFormatManager& formats,
                                   const juce::PluginDescription& description,
                                   const TemporaryHome& home,
                                   Check& check);

// Every switch sent values between off and on: what the host reads, the saved state and a restore agree on
// off or on, and a restore brings back exactly what was saved.
void checkSwitchesHoldOffOrOn (juce::AudioPluginFormatManager& formats,
                               const juce::PluginDescription& description,
                               Check& check);

// The 23 factory programs as the host's program list shows them, and a program change from the host.
void checkPrograms (juce::AudioPluginInstance& instance, Check& check);
