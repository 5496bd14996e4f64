#pragma once

#include <cstdint>

namespace morvane
{
// Seed for a generator that restarts with a note: the note spread over 32 bits by the golden-ratio
// constant, XOR a constant of the generator's own, so equal notes always sound alike.
// Hand the result to Xorshift32::seed, which turns 0 into 1.
constexpr uint32_t noteSeed (int note, uint32_t salt) noexcept
{
    return (static_cast<uint32_t> (note + 1) * 0x9E3779B1u) ^ salt;
}
} // namespace morvane
