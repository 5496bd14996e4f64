#pragma once

#include "engine/blocks/DelayLine.h"
#include "engine/blocks/DoublePair.h"
#include "engine/blocks/FloatQuad.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace morvane
{
// Reads of line at delay as DelayLine::read gives them while the write index is first,
// first + 1, ... (count of them, a multiple of four), into out (16-byte aligned). Four at a time:
// where the four read positions follow one another, they load as two runs of four.
inline void readRun (const DelayLine& line, float delay, int32_t first, int count, float* out) noexcept
{
    float d = delay > 1.0f ? delay : 1.0f;
    d = std::min (d, static_cast<float> (line.mask - 2));
    const FloatQuad length = FloatQuad{} + static_cast<float> (line.mask + 1);
    const float* buffer = line.buffer.data();
    const MaskQuad ramp = {0, 1, 2, 3};
    for (int s = 0; s < count; s += 4)
    {
        const MaskQuad writeIndex = (first + s + ramp) & line.mask;
        FloatQuad pos = __builtin_convertvector(writeIndex, FloatQuad) - d;
        pos += fastmath::sameBits<FloatQuad> (fastmath::sameBits<MaskQuad> (length) & (pos < 0.0f));
        const MaskQuad i = __builtin_convertvector(pos, MaskQuad); // truncates, as the cast does
        const FloatQuad frac = pos - __builtin_convertvector(i, FloatQuad);
        FloatQuad a, b;
        const MaskQuad inOrder = i == i[0] + ramp;
        if (inOrder[0] & inOrder[1] & inOrder[2] & inOrder[3] & (i[0] + 4 <= line.mask))
        {
            std::memcpy (&a, buffer + i[0], sizeof a);
            std::memcpy (&b, buffer + i[0] + 1, sizeof b);
        }
        else
            for (int k = 0; k < 4; ++k)
            {
                a[k] = buffer[i[k] & line.mask];
                b[k] = buffer[(i[k] + 1) & line.mask];
            }
        storeQuad (out + s, a + (b - a) * frac);
    }
}
} // namespace morvane
