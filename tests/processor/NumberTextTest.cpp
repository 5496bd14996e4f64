/*
 * Pins how text becomes numbers. readValue takes a leading double and ignores what follows it;
 * junk, empty text and NaN read as 0, and overflowing exponents read as infinity.
 * withBoundedExponent caps over-long exponents, and readInteger saturates at the int limits.
 */
#include "processor/NumberText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

TEST (NumberText, ValuesReadAsJuceReadsThem)
{
    const auto inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char* text;
        double expected;
    } cases[] = {
        {"0.5", 0.5},
        {" -2", -2.0},
        {"1e3", 1000.0},
        {"2.5E-1", 0.25},
        {"0.5abc", 0.5},
        {"abc", 0.0},
        {"", 0.0},
        {"nan", 0.0},
        {"-NaN", 0.0},
        {"inf", inf},
        {"1e99999999999", inf},
        {"-1e+000000000000099999999999", -inf},
        {"1e-99999999999", 0.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ (morvane::readValue (c.text), c.expected) << c.text;

    // An exponent longer than four digits is capped at 9999, keeping its sign and zero padding;
    // text with no mantissa is left as it is.
    EXPECT_EQ (morvane::withBoundedExponent ("-1.5e+00012345678"), "-1.5e+0009999");
    EXPECT_EQ (morvane::withBoundedExponent ("1e1234"), "1e1234");
    EXPECT_EQ (morvane::withBoundedExponent ("e99999999"), "e99999999");
}

TEST (NumberText, IntegersSaturate)
{
    const struct
    {
        const char* text;
        int expected;
    } cases[] = {
        {"40", 40},
        {"-7", -7},
        {"  12abc", 12},
        {"forty", 0},
        {"+5", 0},
        {"", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"99999999999999999999999999", INT_MAX},
        {"-99999999999999999999999999", INT_MIN},
    };
    // A leading '+' reads as 0 here, while a leading '-' is accepted.
    for (const auto& c : cases)
        EXPECT_EQ (morvane::readInteger (c.text), c.expected) << c.text;
}
