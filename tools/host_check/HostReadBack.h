#pragma once

#include "Check.h"

#include <juce_audio_processors/juce_audio_processors.h>

// What a host reads back through the bundle before any processing, with the editor closed.

// Programs chosen through the host's program parameter, handed over on the host's thread and on another thread
// it calls the controller on: every parameter the host reads is what the instrument holds, the program's.
void checkProgramChangesReachTheHost (juce::AudioPluginFormatManager& formats,
                                      const juce::PluginDescription& description,
                                      Check& check);

// Every switch and the choices sent values between their steps: the host reads back off or on and the choice's
// step; a continuous parameter reads back exactly what was sent.
void checkHostReadsTheHeldSteps (juce::AudioPluginFormatManager& formats,
                                 const juce::PluginDescription& description,
                                 Check& check);

// Both while an audio thread renders blocks with the transport running: programs on the host's thread, and values
// between steps handed over at once.
void checkHostReadsWhilePlaying (juce::AudioPluginFormatManager& formats,
                                 const juce::PluginDescription& description,
                                 Check& check);

// A state-restoration round as a validator runs it, many times: random values for every parameter and the
// program, set from another thread and handed over by the next save; the values the host then reads; other
// random values, one parameter at a time, each followed at once by a restore of that save, after which the
// host reads what it read at the save.
void checkRestoresAfterRandomPrograms (juce::AudioPluginFormatManager& formats,
                                       const juce::PluginDescription& description,
                                       Check& check);
