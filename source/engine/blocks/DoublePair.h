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

    // log2 of each lane, for positive finite doubles (0 gives -1023): the exponent from the bits,
    // the mantissa m taken into [sqrt 1/2, sqrt 2), and log2 m = 2 atanh (s) / ln 2 with
    // s = (m - 1) / (m + 1), by its odd series (|s| < 0.172: the terms to s^17 leave under 1e-14).
    inline DoublePair log2OfPair (DoublePair x) noexcept
    {
        const BitsPair bits = sameBits<BitsPair> (x);
        const BitsPair mantissaBits = {0x000FFFFFFFFFFFFFu, 0x000FFFFFFFFFFFFFu};
        const BitsPair exponentOfOne = {0x3FF0000000000000u, 0x3FF0000000000000u};
        DoublePair m = sameBits<DoublePair> ((bits & mantissaBits) | exponentOfOne);
        // The biased exponent as a double: its 11 bits under 2^52's exponent, then 2^52 taken off.
        const BitsPair biased = (bits >> 52) & uint64_t{0x7FFu};
        DoublePair e = sameBits<DoublePair> (biased | uint64_t{0x4330000000000000u}) - 4503599627370496.0 - 1023.0;
        const BitsPair high = sameBits<BitsPair> (m > 1.4142135623730951);
        m = sameBits<DoublePair> ((sameBits<BitsPair> (m * 0.5) & high) | (sameBits<BitsPair> (m) & ~high));
        e += sameBits<DoublePair> (high & sameBits<BitsPair> (DoublePair{1.0, 1.0}));

        const DoublePair s = (m - 1.0) / (m + 1.0);
        const DoublePair u = s * s;
        constexpr double c = 2.0 / 0.69314718055994530942; // 2 / ln 2
        const DoublePair series =
            ((((((((c / 17.0 * u + c / 15.0) * u + c / 13.0) * u + c / 11.0) * u + c / 9.0) * u + c / 7.0) * u +
               c / 5.0) *
                  u +
              c / 3.0) *
                 u +
             c);
        return e + s * series;
    }

    // x^y of each lane as 2^(y log2 x), for x >= 0 and |y log2 x| below 1000 (so 0 gives 2^(-1023 y),
    // 0 as a float, only for 0.15 < y < 0.97); within 1e-13 relative, so a float rounded from it is
    // nearly always the exact one.
    inline DoublePair powOfPair (DoublePair x, double y) noexcept { return exp2OfPair (log2OfPair (x) * y); }
} // namespace fastmath
} // namespace morvane
