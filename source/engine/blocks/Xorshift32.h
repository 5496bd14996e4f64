#pragma once

#include <cstdint>

namespace morvane
{
// The engine's small deterministic generator. Seeding turns 0 into 1, since 0 is a
// fixed point of the step; the step itself does not test for it.
struct Xorshift32
{
    uint32_t state = 1;

    static constexpr uint32_t seedFrom (uint32_t seed) noexcept { return seed == 0 ? 1u : seed; }

    void seed (uint32_t value) noexcept { state = seedFrom (value); }

    uint32_t next() noexcept
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }

    // u in [0, 1) from the top 24 bits.
    float nextFloat() noexcept { return static_cast<float> (next() >> 8) * (1.0f / 16777216.0f); }

    float nextBipolar() noexcept { return 2.0f * nextFloat() - 1.0f; }
};
} // namespace morvane
