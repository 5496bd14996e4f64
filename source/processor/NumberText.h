#pragma once

#include <juce_core/juce_core.h>

namespace morvane
{
// Numbers in state and preset text, read as JUCE reads them but without the integer overflows its readers
// have on outside text (an exponent of ten digits or more, "-2147483648" as an int).

// The text with an exponent of more than four digits cut to 9999 (keeping its sign), which JUCE reads as the
// same infinity or zero; any other text as it is.
juce::String withBoundedExponent (const juce::String& text);

// A number in parameter units: 0 when the text is none, or is NaN.
double readValue (const juce::String& text);

// Leading white space, an optional '-', then digits; 0 without digits. Beyond the int range it saturates.
int readInteger (const juce::String& text);
} // namespace morvane
