#pragma once

#include <juce_core/juce_core.h>

namespace morvane
{
// Display text of a float parameter's value (in parameter units), chosen by its unit label.
// The maximum length a host passes is ignored: the texts are short already and never cut.
juce::String valueToText (const juce::String& unit, float value, int maximumStringLength);

// Value in parameter units that typed text stands for. Never fails and never clamps:
// the parameter's range does that.
float textToValue (const juce::String& unit, const juce::String& text);
} // namespace morvane
