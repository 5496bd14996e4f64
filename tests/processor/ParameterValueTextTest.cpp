/*
 * Checks the text conversion used for parameter values. valueToText turns a value in a unit into
 * display text, and textToValue reads typed text back; both are chosen by the unit string. Tables
 * pair units with values and texts. The last test checks that every float parameter routes its
 * getText and getValueForText through these functions and clamps typed values to its range.
 */
#include "processor/ParameterValueText.h"
#include "processor/MorvaneProcessor.h"

#include <gtest/gtest.h>

namespace
{
struct TextCase
{
    const char* unit;
    float value;
    const char* text;
};

// Hertz below 1000 show as whole numbers and from 1000 on as kHz with two decimals; the switch is
// decided before rounding, so 999.6 shows "1000 Hz". Halves go to the even neighbour: 120.5 gives
// 120, 121.5 gives 122 and 0.125 gives 12%. Seconds below one show as whole milliseconds, decibels
// keep one decimal and the sign of -0.04, and unitless values show as percent.
const TextCase displayCases[] = {
    {"Hz", 40.0f, "40 Hz"},
    {"Hz", 999.4f, "999 Hz"},
    {"Hz", 999.6f, "1000 Hz"},
    {"Hz", 1000.0f, "1.00 kHz"},
    {"Hz", 2500.0f, "2.50 kHz"},
    {"Hz", 16000.0f, "16.00 kHz"},
    {"Hz", 120.5f, "120 Hz"},
    {"Hz", 121.5f, "122 Hz"},
    {"s", 0.001f, "1 ms"},
    {"s", 0.8f, "800 ms"},
    {"s", 0.9996f, "1000 ms"},
    {"s", 1.0f, "1.00 s"},
    {"s", 1.2f, "1.20 s"},
    {"s", 15.0f, "15.00 s"},
    {"dB", -6.0f, "-6.0 dB"},
    {"dB", 6.0f, "6.0 dB"},
    {"dB", -36.0f, "-36.0 dB"},
    {"dB", -0.04f, "-0.0 dB"},
    {"BPM", 70.0f, "70 BPM"},
    {"BPM", 80.5f, "80 BPM"},
    {"", 0.8f, "80%"},
    {"", 0.95f, "95%"},
    {"", 0.0f, "0%"},
    {"", 0.125f, "12%"},
    {"", 0.375f, "38%"},
    {"", 1.0f, "100%"},
};

struct ParseCase
{
    const char* unit;
    const char* text;
    float value;
};

// Suffixes match without regard to case: k or kHz multiplies hertz by 1000, and ms divides seconds
// by 1000. Unitless text is read as percent with or without the sign, so "-3" gives -0.03. "1,5"
// gives 0.15 because the comma is not taken as a decimal point. Text with no digits, or empty
// text, gives 0.
const ParseCase parseCases[] = {
    {"Hz", "2.5k", 2500.0f},    {"Hz", "2.5 kHz", 2500.0f}, {"Hz", "2.5K", 2500.0f}, {"Hz", "2.5KHZ", 2500.0f},
    {"Hz", "2500 Hz", 2500.0f}, {"Hz", "1.5k", 1500.0f},    {"Hz", "", 0.0f},        {"s", "250 ms", 0.25f},
    {"s", "250ms", 0.25f},      {"s", "250 MS", 0.25f},     {"s", "1.2 s", 1.2f},    {"s", "1.2", 1.2f},
    {"s", "0.5", 0.5f},         {"dB", "-3", -3.0f},        {"dB", "-3 dB", -3.0f},  {"dB", "10", 10.0f},
    {"BPM", "95 BPM", 95.0f},   {"", "50%", 0.5f},          {"", "50", 0.5f},        {"", "-3", -0.03f},
    {"", "1,5", 0.15f},         {"", "no digits", 0.0f},    {"", "+25", 0.25f},
};
} // namespace

TEST (ParameterValueText, DisplayTextsByUnit)
{
    for (const auto& c : displayCases)
    {
        SCOPED_TRACE (std::string (c.unit) + " " + std::to_string (c.value));
        EXPECT_EQ (morvane::valueToText (c.unit, c.value, 0), c.text);
        // A host's length limit never shortens the text.
        EXPECT_EQ (morvane::valueToText (c.unit, c.value, 2), c.text);
    }
}

TEST (ParameterValueText, TypedTextToValueByUnit)
{
    for (const auto& c : parseCases)
    {
        SCOPED_TRACE (std::string (c.unit) + " '" + c.text + "'");
        EXPECT_FLOAT_EQ (morvane::textToValue (c.unit, c.text), c.value);
    }
}

TEST (ParameterValueText, InstalledOnEveryFloatParameterAndClampedByItsRange)
{
    MorvaneProcessor processor;
    struct Case
    {
        const char* id;
        const char* typed;
        float stored;
        const char* shown;
    };
    // Typed values outside a range are clamped. Empty text reads as 0 and lands on the minimum, 40
    // Hz for cutoff; "10" dB stops at 6; and -3% of drone level stops at 0.
    const Case cases[] = {
        {"cutoff", "2.5k", 2500.0f, "2.50 kHz"}, {"cutoff", "", 40.0f, "40 Hz"},     {"ringFreq", "", 5.0f, "5 Hz"},
        {"attack", "250 ms", 0.25f, "250 ms"},   {"outputDb", "10", 6.0f, "6.0 dB"}, {"droneLevel", "-3", 0.0f, "0%"},
        {"heartRate", "95", 95.0f, "95 BPM"},    {"droneLevel", "50%", 0.5f, "50%"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + " '" + c.typed + "'");
        auto* p = processor.parameters.getParameter (c.id);
        ASSERT_NE (p, nullptr);
        // getValueForText and getText are called through juce::AudioProcessorParameter, which
        // declares them public.
        juce::AudioProcessorParameter& base = *p;
        base.setValueNotifyingHost (base.getValueForText (c.typed));
        // The tolerance is relative, with an absolute floor of 1e-6 so that expectations of zero
        // still have room.
        EXPECT_NEAR (processor.parameters.getRawParameterValue (c.id)->load(), c.stored, c.stored * 1.0e-5f + 1.0e-6f);
        EXPECT_EQ (p->getCurrentValueAsText(), c.shown);
    }

    // Every float parameter texts its values through its own unit, also what the host asks by normalised value.
    int floats = 0;
    for (auto* param : processor.getParameters())
        if (auto* f = dynamic_cast<juce::AudioParameterFloat*> (param))
        {
            ++floats;
            for (float normalised : {0.0f, 0.37f, 1.0f})
                EXPECT_EQ (static_cast<juce::AudioProcessorParameter*> (f)->getText (normalised, 8),
                           morvane::valueToText (f->getLabel(), f->convertFrom0to1 (normalised), 0))
                    << f->getParameterID();
        }
    // The count of float parameters is fixed at 50, so adding or removing one changes this
    // expectation.
    EXPECT_EQ (floats, 50);
}
