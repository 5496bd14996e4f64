#pragma once

#include "Check.h"

#include <juce_audio_processors/juce_audio_processors.h>

// What hosts send past VST3's rules, through the bundle. Either used to crash the host in JUCE's VST3 client.

// A saved host state with one corrupted byte in the size of JUCE's private data, after the instrument's own,
// restores the instrument's sound.
void checkCorruptedHostState (juce::AudioPluginFormatManager& formats,
                              const juce::PluginDescription& description,
                              Check& check);

// Blocks longer than the maximum the host prepared with (0, 1, 512 on a mono bus, 8192) sound exactly like the
// same audio in blocks that fit.
void checkBlocksPastThePreparedMaximum (juce::AudioPluginFormatManager& formats,
                                        const juce::PluginDescription& description,
                                        Check& check);
