#pragma once

#include "engine/blocks/LaneTypes.h"
#include "engine/blocks/Xorshift32.h"

#include <cstdint>

namespace morvane::lanes
{
// Each voice's Xorshift32 in a lane: the same steps and the same floats as each generator on
// its own.
struct RandomLanes
{
    MaskQuad state;

    void setLane (int lane, const Xorshift32& rng) noexcept { state.setLane (lane, static_cast<int32_t> (rng.state)); }
    void storeLane (int lane, Xorshift32& rng) const noexcept { rng.state = static_cast<uint32_t> (state[lane]); }

    // Xorshift32::nextBipolar on every lane (the top 24 bits convert to float exactly).
    FloatQuad nextBipolar() noexcept
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const FloatQuad u = toFloats (state >> 8) * (1.0f / 16777216.0f);
        return 2.0f * u - 1.0f;
    }
};
} // namespace morvane::lanes
