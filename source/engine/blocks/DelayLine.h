#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace morvane
{
// Smallest power of two not below target, starting from 1 (so a target of 1 or less gives 1).
// Held at 2^30, past any real buffer, so an absurd target cannot overflow.
inline int32_t powerOfTwoAtLeast (int32_t target) noexcept
{
    constexpr int32_t largest = int32_t{1} << 30;
    int32_t length = 1;
    while (length < target && length < largest)
        length *= 2;
    return length;
}

// Circular buffer whose power-of-two length makes wrapping a mask.
struct DelayLine
{
    std::vector<float> buffer;
    int32_t writeIndex = 0;
    int32_t mask = 0;

    // Allocates: only from prepare, never on the audio path.
    void allocate (int32_t targetLength)
    {
        const auto length = powerOfTwoAtLeast (targetLength);
        buffer.assign (static_cast<size_t> (length), 0.0f);
        writeIndex = 0;
        mask = length - 1;
    }

    // Silences the contents; the write position stays where it is.
    void clear() noexcept { std::fill (buffer.begin(), buffer.end(), 0.0f); }

    void write (float x) noexcept
    {
        buffer[static_cast<size_t> (writeIndex)] = x;
        writeIndex = (writeIndex + 1) & mask;
    }

    // Moves the write position as numSamples writes would, for a line that holds only zeros.
    void skip (int numSamples) noexcept
    {
        writeIndex = static_cast<int32_t> ((int64_t{writeIndex} + numSamples) & mask);
    }

    // Linear interpolation, the delay held between 1 and mask - 2 samples.
    float read (float delaySamples) const noexcept
    {
        return readDelayed (buffer.data(), mask, writeIndex, delaySamples);
    }

    // read on a line's parts, for loops that keep them in locals.
    static float readDelayed (const float* buffer, int32_t mask, int32_t writeIndex, float delaySamples) noexcept
    {
        float d = delaySamples > 1.0f ? delaySamples : 1.0f;
        d = std::min (d, static_cast<float> (mask - 2));
        float pos = static_cast<float> (writeIndex) - d;
        // The delay is shorter than the line, so one wrap is enough.
        if (pos < 0.0f)
            pos += static_cast<float> (mask + 1);
        const auto i = static_cast<int32_t> (pos);
        const float frac = pos - static_cast<float> (i);
        const float a = buffer[i & mask];
        const float b = buffer[(i + 1) & mask];
        return a + (b - a) * frac;
    }
};
} // namespace morvane
