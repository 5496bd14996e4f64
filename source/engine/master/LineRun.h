#pragma once

#include "engine/blocks/DelayLine.h"
#include "engine/blocks/DoublePair.h"
#include "engine/blocks/FloatQuad.h"

#include <algorithm>
#include <cstdint>

namespace morvane
{
// Reads of line at delay as DelayLine::read gives them while the write index is first,
// first + 1, ... (count of them, a multiple of four), into out (16-byte aligned). Four at a time:
// where the four read positions follow one another, they load as two runs of four.
inline void readRun (const DelayLine& line, float delay, int32_t first, int count, float* out) noexcept
{
    float d = delay > 1.0f ? delay : 1.0f;
    d = std::min (d, static_cast<float> (line.mask - 2));
    const FloatQuad length = splatQuad (static_cast<float> (line.mask + 1));
    const float* buffer = line.buffer.data();
    const MaskQuad ramp = {0, 1, 2, 3};
    for (int s = 0; s < count; s += 4)
    {
        const MaskQuad writeIndex = (first + s + ramp) & line.mask;
        FloatQuad pos = toFloats (writeIndex) - d;
        pos += floatsOf (bitsOf (length) & (pos < 0.0f));
        const MaskQuad i = truncatedToInts (pos); // truncates, as the cast does
        const FloatQuad frac = pos - toFloats (i);
        FloatQuad a, b;
        const int32_t i0 = i[0];
        if (laneBits (i == i0 + ramp) == 0xF && i0 + 4 <= line.mask)
        {
            a = loadQuadUnaligned (buffer + i0);
            b = loadQuadUnaligned (buffer + i0 + 1);
        }
        else
        {
            alignas (16) int32_t at[4];
            alignas (16) float from[4], to[4];
            storeQuad (at, i);
            for (int k = 0; k < 4; ++k)
            {
                from[k] = buffer[at[k] & line.mask];
                to[k] = buffer[(at[k] + 1) & line.mask];
            }
            a = loadQuad (from);
            b = loadQuad (to);
        }
        storeQuad (out + s, a + (b - a) * frac);
    }
}
} // namespace morvane
