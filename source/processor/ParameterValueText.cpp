/*
 * Converts a float parameter's value to display text and back, with the format chosen by its unit
 * label: Hz, s, dB and BPM each have their own rule, and any other unit is treated as a 0 to 1
 * fraction shown as a percentage. textToValue reads back each format that valueToText writes.
 */
#include "processor/ParameterValueText.h"

#include <cmath>
#include <cstdio>

namespace morvane
{
namespace
{
    // Nearest integer with ties to even, as the default floating-point rounding mode gives.
    juce::String wholeNumber (double value)
    {
        const auto rounded = static_cast<long long> (std::nearbyint (value));
        return juce::String (rounded);
    }

    juce::String fixed (double value, int decimals)
    {
        char text[64];
        std::snprintf (text, sizeof (text), "%.*f", decimals, value);
        return juce::String (text);
    }
} // namespace

juce::String valueToText (const juce::String& unit, float value, int /*maximumStringLength*/)
{
    if (unit == "Hz")
    {
        // From 1000 up the value is shown in kHz with two decimals, so 1500 gives "1.50 kHz".
        if (value >= 1000.0f)
            return fixed (static_cast<double> (value / 1000.0f), 2) + " kHz";
        return wholeNumber (static_cast<double> (value)) + " Hz";
    }

    if (unit == "s")
    {
        if (value < 1.0f)
            return wholeNumber (static_cast<double> (value * 1000.0f)) + " ms";
        return fixed (static_cast<double> (value), 2) + " s";
    }

    if (unit == "dB")
        return fixed (static_cast<double> (value), 1) + " dB";

    if (unit == "BPM")
        return wholeNumber (static_cast<double> (value)) + " BPM";

    // A fraction becomes a whole percentage, so 0.5 gives "50%".
    return wholeNumber (static_cast<double> (value * 100.0f)) + "%";
}

float textToValue (const juce::String& unit, const juce::String& text)
{
    // Keeps only digits, points and minus signs, so "1.5 kHz" reads as 1.5, and the unit letters
    // then set the scale.
    const auto number = static_cast<float> (text.retainCharacters ("0123456789.-").getDoubleValue());

    if (unit == "Hz")
        return text.containsIgnoreCase ("k") ? number * 1000.0f : number;

    if (unit == "s")
        return text.containsIgnoreCase ("ms") ? number / 1000.0f : number;

    if (unit == "dB" || unit == "BPM")
        return number;

    return number / 100.0f;
}
} // namespace morvane
