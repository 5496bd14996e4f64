#pragma once

#include "engine/blocks/CompilerSpecific.h"
#include "engine/blocks/FastMath.h"
#include "engine/blocks/LaneTypes.h"

#include <cstddef>
#include <cstdint>

namespace morvane
{
// Banks of resonators step two doubles at a time in DoublePair (LaneTypes.h), and sum lane by
// lane in a fixed order, so the result is the same on every machine.

// fastmath's sine and power of two on both lanes at once, with the same values lane by lane.
namespace fastmath
{
    // Constants of the pair kernels, each in both lanes of a 16-byte row. Read through unfolded,
    // they stay memory operands of the arithmetic: seen through, GCC 12 rebuilds each from a
    // scalar load and a shuffle, two instructions at every use.
    template <size_t N>
    struct PairTable
    {
        alignas (16) double lanes[N][2];

        DoublePair operator[] (size_t i) const noexcept { return loadPair (lanes[i]); }
    };

    template <size_t N>
    struct BitsTable
    {
        alignas (16) uint64_t lanes[N][2];

        BitsPair operator[] (size_t i) const noexcept { return loadPair (lanes[i]); }
    };

    // Each coefficient in both lanes.
    template <size_t N>
    constexpr PairTable<N> pairsOf (const double (&c)[N]) noexcept
    {
        PairTable<N> table{};
        for (size_t i = 0; i < N; ++i)
            table.lanes[i][0] = table.lanes[i][1] = c[i];
        return table;
    }

    inline constexpr auto sinPairs = pairsOf (sinCoefficients);
    inline constexpr auto exp2Pairs = pairsOf (exp2Coefficients);
    inline constexpr PairTable<3> reductionPairs{
        {{inversePi, inversePi}, {roundingShift, roundingShift}, {piDouble, piDouble}}};
    inline constexpr BitsTable<4> exponentBitsPairs{
        {{0xFFFFFFFFu, 0xFFFFFFFFu}, {0x80000000u, 0x80000000u}, {1023u, 1023u}, {1u, 1u}}};

    // sinKernel and exp2MinusOneKernel on both lanes, the same operations in the same order.
    inline DoublePair sinKernelOfPair (DoublePair r) noexcept
    {
        const auto& c = unfolded (sinPairs);
        const DoublePair u = r * r;
        const DoublePair p = ((((((c[0] * u + c[1]) * u + c[2]) * u + c[3]) * u + c[4]) * u + c[5]) * u + c[6]);
        return r * p;
    }

    inline DoublePair exp2MinusOneKernelOfPair (DoublePair f) noexcept
    {
        const auto& c = unfolded (exp2Pairs);
        const DoublePair p =
            (((((((c[0] * f + c[1]) * f + c[2]) * f + c[3]) * f + c[4]) * f + c[5]) * f + c[6]) * f + c[7]) * f + c[8];
        return f * p;
    }

    // sinOfDouble on each lane.
    inline DoublePair sinOfPair (DoublePair x) noexcept
    {
        const auto& k = unfolded (reductionPairs);
        const DoublePair shifted = x * k[0] + k[1];
        const DoublePair q = shifted - k[1];
        const DoublePair s = sinKernelOfPair (x - q * k[2]);
        const BitsPair odd = bitsOf (shifted) & unfolded (exponentBitsPairs)[3];
        return doublesOf (bitsOf (s) ^ (odd << 63));
    }

    // exp2OfDouble on each lane, for |y| below 1000 only: there is no clamp.
    inline DoublePair exp2OfPair (DoublePair y) noexcept
    {
        const DoublePair shift = unfolded (reductionPairs)[1];
        const auto& bits = unfolded (exponentBitsPairs);
        const DoublePair shifted = y + shift;
        const DoublePair k = shifted - shift;
        const BitsPair low = (bitsOf (shifted) & bits[0]) ^ bits[1];
        const BitsPair biased = low + bits[2] - bits[1];
        const DoublePair scale = doublesOf (biased << 52);
        return scale + scale * exp2MinusOneKernelOfPair (y - k);
    }

    // log2 of each lane, for positive finite doubles (0 gives -1023): the exponent from the bits,
    // the mantissa m taken into [sqrt 1/2, sqrt 2), and log2 m = 2 atanh (s) / ln 2 with
    // s = (m - 1) / (m + 1), by its odd series (|s| < 0.172: the terms to s^17 leave under 1e-14).
    inline DoublePair log2OfPair (DoublePair x) noexcept
    {
        constexpr double c = 2.0 / 0.69314718055994530942; // 2 / ln 2
        static constexpr PairTable<13> numbers{{
            {c / 17.0, c / 17.0},
            {c / 15.0, c / 15.0},
            {c / 13.0, c / 13.0},
            {c / 11.0, c / 11.0},
            {c / 9.0, c / 9.0},
            {c / 7.0, c / 7.0},
            {c / 5.0, c / 5.0},
            {c / 3.0, c / 3.0},
            {c, c},
            {1.0, 1.0},
            {0.5, 0.5},
            {1.4142135623730951, 1.4142135623730951},
            {4503599627370496.0 + 1023.0, 4503599627370496.0 + 1023.0}, // 2^52 + the exponent bias
        }};
        static constexpr BitsTable<4> masks{{
            {0x000FFFFFFFFFFFFFu, 0x000FFFFFFFFFFFFFu}, // mantissa
            {0x3FF0000000000000u, 0x3FF0000000000000u}, // exponent of 1
            {0x7FFu, 0x7FFu},                           // exponent field, shifted down
            {0x4330000000000000u, 0x4330000000000000u}, // exponent of 2^52
        }};
        const auto& k = unfolded (numbers);
        const auto& mask = unfolded (masks);
        const DoublePair one = k[9];

        const BitsPair bits = bitsOf (x);
        DoublePair m = doublesOf ((bits & mask[0]) | mask[1]);
        // The biased exponent as a double: its 11 bits under 2^52's exponent, then 2^52 and the
        // bias taken off (exactly).
        DoublePair e = doublesOf (((bits >> 52) & mask[2]) | mask[3]) - k[12];
        const BitsPair high = m > k[11];
        m = selectPair (high, m * k[10], m);
        e += doublesOf (high & bitsOf (one));

        const DoublePair s = (m - one) / (m + one);
        const DoublePair u = s * s;
        const DoublePair series =
            ((((((((k[0] * u + k[1]) * u + k[2]) * u + k[3]) * u + k[4]) * u + k[5]) * u + k[6]) * u + k[7]) * u +
             k[8]);
        return e + s * series;
    }

    // x^y of each lane as 2^(y log2 x), for x >= 0 and |y log2 x| below 1000 (so 0 gives 2^(-1023 y),
    // 0 as a float, only for 0.15 < y < 0.97); within 1e-13 relative, so a float rounded from it is
    // nearly always the exact one.
    inline DoublePair powOfPair (DoublePair x, double y) noexcept { return exp2OfPair (log2OfPair (x) * y); }
} // namespace fastmath
} // namespace morvane
