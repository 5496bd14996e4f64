#pragma once

#include "Check.h"

#include <juce_core/juce_core.h>

// A host that holds a lock of its own while it calls the plug-in and takes the same lock in its
// restartComponent, as Ardour does around choosing a program and loading a preset. Each hand-over (a program
// through the program parameter, a value between a switch's steps, a saved state loaded) on the host's UI thread
// and on another of its threads must return without the plug-in calling restartComponent inside it (that froze
// such a host for ever), and the restart must come after it, on the host's UI thread where the plug-in has one.
void checkNoRestartInsideHostCalls (const juce::File& bundle, Check& check);
