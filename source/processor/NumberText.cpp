/*
 * Reads numbers from outside text without integer overflow: an overlong exponent is shortened
 * before JUCE parses the double, and an integer is built in 64 bits and then saturated to the int
 * range.
 */
#include "processor/NumberText.h"

#include <cmath>
#include <limits>

namespace morvane
{
juce::String withBoundedExponent (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    if (*p == '+' || *p == '-')
        ++p;
    bool anyDigit = false;
    for (; p.isDigit(); ++p)
        anyDigit = true;
    if (*p == '.')
        for (++p; p.isDigit(); ++p)
            anyDigit = true;
    // Text with no digit before the exponent, or with no exponent at all, goes to JUCE unchanged.
    if (!anyDigit || (*p != 'e' && *p != 'E'))
        return text;

    ++p;
    if (*p == '+' || *p == '-')
        ++p;
    // Leading zeros are skipped, so "1e00005" counts a single digit and is returned as it is.
    while (*p == '0')
        ++p;
    const auto significant = p;
    int digits = 0;
    for (; p.isDigit(); ++p)
        ++digits;
    if (digits <= 4)
        return text;
    // Keeps everything up to the first significant digit and whatever follows the digits:
    // "1e-123456x" becomes "1e-9999x".
    return juce::String (text.getCharPointer(), significant) + "9999" + juce::String (p);
}

double readValue (const juce::String& text)
{
    const auto value = withBoundedExponent (text).getDoubleValue();
    return std::isnan (value) ? 0.0 : value;
}

int readInteger (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const auto negative = *p == '-';
    if (negative)
        ++p;

    // The limit is INT_MAX + 1 so that a negated magnitude can reach INT_MIN; clamping at every
    // digit keeps magnitude * 10 far below the int64 limit.
    constexpr juce::int64 limit = juce::int64 (std::numeric_limits<int>::max()) + 1;
    juce::int64 magnitude = 0;
    for (; p.isDigit(); ++p)
        magnitude = juce::jmin (limit, magnitude * 10 + (*p - '0'));

    // "-2147483648" negates to exactly INT_MIN, and any longer negative number saturates there
    // too.
    if (negative)
        return static_cast<int> (-magnitude);
    // A positive magnitude clamped at INT_MAX + 1 is cut back to INT_MAX.
    return static_cast<int> (juce::jmin (magnitude, limit - 1));
}
} // namespace morvane
