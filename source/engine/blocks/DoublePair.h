#pragma once

#include "engine/blocks/FastMath.h"

#include <cstdint>
#include <cstring>

namespace morvane
{
// Two doubles in one SSE2 register (the x86-64 baseline, so no run-time dispatch). Banks of
// resonators step two at a time with it, and sum lane by lane in a fixed order, so the result
// is the same on every machine.
using DoublePair = double __attribute__ ((vector_size (16)));

// From and to 16-byte aligned addresses only (alignas (16) arrays at even indices), so the
// loads fold into the arithmetic.
inline DoublePair loadPair (const double* from) noexcept
{
    DoublePair v;
    std::memcpy (&v, __builtin_assume_aligned (from, 16), sizeof v);
    return v;
}

inline void storePair (double* to, DoublePair v) noexcept
{
    std::memcpy (__builtin_assume_aligned (to, 16), &v, sizeof v);
}

// fastmath's sine and power of two on both lanes at once, with the same values lane by lane.
namespace fastmath
{
    using BitsPair = uint64_t __attribute__ ((vector_size (16)));

    // The same bytes read as another type of the same size.
    template <typename To, typename From>
    inline To sameBits (From from) noexcept
    {
        static_assert (sizeof (To) == sizeof (From));
        To to;
        std::memcpy (&to, &from, sizeof to);
        return to;
    }

    // sinOfDouble on each lane.
    inline DoublePair sinOfPair (DoublePair x) noexcept
    {
        const DoublePair shifted = x * inversePi + roundingShift;
        const DoublePair q = shifted - roundingShift;
        const DoublePair s = sinKernel (x - q * piDouble);
        const BitsPair odd = sameBits<BitsPair> (shifted) & uint64_t{1};
        return sameBits<DoublePair> (sameBits<BitsPair> (s) ^ (odd << 63));
    }

    // exp2OfDouble on each lane, for |y| below 1000 only: there is no clamp.
    inline DoublePair exp2OfPair (DoublePair y) noexcept
    {
        const DoublePair shifted = y + roundingShift;
        const DoublePair k = shifted - roundingShift;
        const BitsPair low = (sameBits<BitsPair> (shifted) & uint64_t{0xFFFFFFFFu}) ^ uint64_t { 0x80000000u };
        const BitsPair biased = low + uint64_t{1023u} - uint64_t{0x80000000u};
        const DoublePair scale = sameBits<DoublePair> (biased << 52);
        return scale + scale * exp2MinusOneKernel (y - k);
    }
} // namespace fastmath
} // namespace morvane
