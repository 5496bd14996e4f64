#pragma once

#include "engine/blocks/DoublePair.h"
#include "engine/blocks/FloatQuad.h"
#include "engine/blocks/FloatSine.h"

#include <cstdint>

namespace morvane
{
// Lane kernels on the quads of FloatQuad.h, for the voice core, the stings and the master chain:
// the C library stand-ins of FastMath.h evaluated two lanes to a double pair, and polyBlepSaw's
// exact values four at a time.
namespace fastmath
{
    // fastTanh on each lane, with the same values.
    inline DoublePair tanhOfPair (DoublePair x) noexcept
    {
        constexpr uint64_t signBit = uint64_t{1} << 63;
        const BitsPair xBits = bitsOf (x);
        const DoublePair a = doublesOf (xBits & ~signBit);
        const DoublePair held = minLanes (DoublePair::splat (10.0), a); // NaN stays NaN
        const DoublePair y = 2.0 * log2e * held;
        const DoublePair shifted = y + roundingShift;
        const DoublePair k = shifted - roundingShift;
        // k is at most 29: its bits sit in the low bits of the sum, the biased exponent too.
        const BitsPair biased = (bitsOf (shifted) & uint64_t{0xFFFFFFFFu}) + uint64_t{1023u};
        const DoublePair scale = doublesOf (biased << 52);
        const DoublePair em1 = scale * exp2MinusOneKernelOfPair (y - k) + (scale - 1.0);
        const DoublePair t = em1 / (em1 + 2.0);
        return doublesOf (bitsOf (t) | (xBits & signBit));
    }
} // namespace fastmath

// fastSin, fastCos and fastExp2 on the lanes of a quad; Lanes 2 evaluates the lower two only and
// leaves the upper two 0. Exp2 takes |x| below 1000 only.
template <int Lanes = 4>
inline FloatQuad sinOfQuad (FloatQuad x) noexcept
{
    using namespace fastmath;
    if constexpr (Lanes == 2)
        return joinLanes (sinOfPair (lowLanes (x)));
    else
        return joinLanes (sinOfPair (lowLanes (x)), sinOfPair (highLanes (x)));
}

template <int Lanes = 4>
inline FloatQuad cosOfQuad (FloatQuad x) noexcept
{
    using namespace fastmath;
    if constexpr (Lanes == 2)
        return joinLanes (sinOfPair (lowLanes (x) + halfPiDouble));
    else
        return joinLanes (sinOfPair (lowLanes (x) + halfPiDouble), sinOfPair (highLanes (x) + halfPiDouble));
}

template <int Lanes = 4>
inline FloatQuad exp2OfQuad (FloatQuad x) noexcept
{
    using namespace fastmath;
    if constexpr (Lanes == 2)
        return joinLanes (exp2OfPair (lowLanes (x)));
    else
        return joinLanes (exp2OfPair (lowLanes (x)), exp2OfPair (highLanes (x)));
}

// fastTanh on the lower two lanes; the upper two are 0.
inline FloatQuad tanhOfQuad (FloatQuad x) noexcept
{
    using namespace fastmath;
    return joinLanes (tanhOfPair (lowLanes (x)));
}

// sin of each lane for |x| up to 3 pi, in float arithmetic, the sine alone: x = q pi + r with
// |r| <= pi / 2, pi in three parts (the first two exact times the q of this range), then the
// polynomial of sinOfAngleQuad; odd q turns the sign.
inline FloatQuad sinFloatQuad (FloatQuad x) noexcept
{
    constexpr float roundingShift = 12582912.0f; // 1.5 x 2^23
    const FloatQuad shifted = x * 0.318309873f + roundingShift;
    const FloatQuad q = shifted - roundingShift;
    const FloatQuad r = ((x - q * 3.140625f) - q * 9.67741012573e-4f) - q * -8.74227766e-8f;
    const FloatQuad u = r * r;
    const FloatQuad p = ((2.60577781e-6f * u - 1.98096008e-4f) * u + 8.33306648e-3f) * u - 0.166666597f;
    const FloatQuad s = r + r * u * p;
    return floatsOf (bitsOf (s) ^ ((bitsOf (shifted) & 1) << 31));
}

// tanh of each lane in float arithmetic: with y = 2 |x| log2 e (|x| held at 10, past which tanh
// is 1 in floats), e^2|x| - 1 = 2^k (2^f - 1) + 2^k - 1 for the nearest integer k, 2^f - 1 by
// its Taylor series, so small arguments keep their relative accuracy; then (e - 1) / (e + 1)
// and the sign put back.
inline FloatQuad tanhFloatQuad (FloatQuad x) noexcept
{
    constexpr float shift = 12582912.0f; // 1.5 x 2^23
    constexpr int32_t shiftBits = 0x4B400000;
    const MaskQuad signBit = MaskQuad::splat (INT32_MIN);
    const MaskQuad xBits = bitsOf (x);
    const FloatQuad a = minLanes (splatQuad (10.0f), floatsOf (xBits & ~signBit)); // NaN stays NaN
    const FloatQuad y = 2.88539004f * a;
    const FloatQuad shifted = y + shift;
    const FloatQuad k = shifted - shift;
    const FloatQuad f = y - k;
    const FloatQuad scale = floatsOf ((bitsOf (shifted) - shiftBits + 127) << 23);
    const FloatQuad expm1OfF =
        f * (0.693147181f +
             f * (0.240226507f +
                  f * (0.0555041087f +
                       f * (0.00961812911f + f * (0.00133335581f + f * (1.54035304e-4f + f * 1.52527338e-5f))))));
    const FloatQuad em1 = scale * expm1OfF + (scale - 1.0f);
    const FloatQuad t = em1 / (em1 + 2.0f);
    return floatsOf (bitsOf (t) | (xBits & signBit));
}

// cos of each lane for x from 0 to pi, in float arithmetic: the sine of pi / 2 - x, which is
// within half a float step of pi / 2 of the exact difference.
inline FloatQuad cosFloatQuad (FloatQuad x) noexcept { return sinOfAngleQuad (1.57079637f - x); }

// 2^x of each lane in float arithmetic, for |x| below 126: 2^k for the nearest integer k built
// from bits, times 2^f (|f| <= 1/2) by its Taylor series to f^7, whose remainder is under 6e-9.
inline FloatQuad exp2FloatQuad (FloatQuad x) noexcept
{
    // Adding 1.5 x 2^23 rounds to an integer, which then sits in the sum's low mantissa bits.
    constexpr float shift = 12582912.0f;
    constexpr int32_t shiftBits = 0x4B400000;
    const FloatQuad shifted = x + shift;
    const FloatQuad k = shifted - shift;
    const FloatQuad f = x - k;
    const MaskQuad scaleBits = (bitsOf (shifted) - shiftBits + 127) << 23;
    const FloatQuad p =
        1.0f + f * (0.693147181f +
                    f * (0.240226507f +
                         f * (0.0555041087f + f * (0.00961812911f +
                                                   f * (0.00133335581f + f * (1.54035304e-4f + f * 1.52527338e-5f))))));
    return p * floatsOf (scaleBits);
}

// polyBlepSaw on each lane with its values to the bit, the phase advanced and wrapped once; lanes
// outside corrected give the plain 2 phase - 1. The corrections, which few samples need, are
// computed only when a lane needs one.
inline FloatQuad
polyBlepSawExactQuad (FloatQuad& phase, FloatQuad increment, MaskQuad corrected = MaskQuad::splat (-1)) noexcept
{
    const FloatQuad y = 2.0f * phase - 1.0f;
    const MaskQuad atStart = (phase < increment) & corrected;
    const MaskQuad atEnd = (phase > 1.0f - increment) & corrected;
    FloatQuad saw = y;
    if (laneBits (atStart | atEnd) != 0)
    {
        const FloatQuad t1 = phase / increment;
        const FloatQuad t2 = (phase - 1.0f) / increment;
        const FloatQuad yStart = y - (2.0f * t1 - t1 * t1 - 1.0f);
        const FloatQuad yEnd = y - (t2 * t2 + 2.0f * t2 + 1.0f);
        saw = selectQuad (atStart, yStart, selectQuad (atEnd, yEnd, y));
    }
    phase = wrappedQuad (phase + increment);
    return saw;
}
} // namespace morvane
