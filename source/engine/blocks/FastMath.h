#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace morvane
{
// Inline stand-ins for the C library's float sin, cos, exp, exp2 and tanh on the audio path.
// Each works in double and rounds once, so it gives the library's value to the last bit nearly
// always and differs by one float step at most; plain arithmetic with no run-time choice of
// instruction set, so every machine computes the same values. Branch-free, so loops over
// arrays of them vectorize. Accurate for |x| up to about 1e5 (sin, cos); the engine's
// arguments stay far below that.
namespace fastmath
{
    // Adding and removing 1.5 x 2^52 rounds a double of magnitude below 2^51 to the nearest
    // integer; the integer is then in the low bits of the sum.
    constexpr double roundingShift = 6755399441055744.0;
    constexpr double piDouble = 3.14159265358979323846;
    constexpr double halfPiDouble = 1.57079632679489661923;
    constexpr double inversePi = 0.31830988618379067154;
    constexpr double log2e = 1.44269504088896340736;

    inline uint64_t bitsOf (double x) noexcept
    {
        uint64_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        return bits;
    }

    inline double fromBits (uint64_t bits) noexcept
    {
        double x;
        std::memcpy (&x, &bits, sizeof x);
        return x;
    }

    // sin(r) / r as a polynomial in r^2 (Chebyshev fit), highest power first; sinKernel evaluates it
    // in this order, and so does the kernel of double pairs.
    constexpr double sinCoefficients[7] = {1.5411210013164447e-10,  -2.5030267383105106e-08, 2.7556952894363934e-06,
                                           -0.00019841266683082325, 0.008333333320360159,    -0.16666666666466726,
                                           0.9999999999999495};

    // sin(r) for |r| <= pi/2, within 1e-13. Real is double, or a vector of doubles for banks that
    // evaluate several at once.
    template <typename Real>
    inline Real sinKernel (Real r) noexcept
    {
        const auto* c = sinCoefficients;
        const Real u = r * r;
        const Real p = ((((((c[0] * u + c[1]) * u + c[2]) * u + c[3]) * u + c[4]) * u + c[5]) * u + c[6]);
        return r * p;
    }

    // (2^f - 1) / f as a polynomial in f, highest power first, as exp2MinusOneKernel evaluates it.
    constexpr double exp2Coefficients[9] = {1.0204641714355805e-07, 1.3255259242820707e-06, 1.5252679784478256e-05,
                                            0.000154034557059251,   0.0013333558188814247,  0.009618129159581674,
                                            0.05550410866472156,    0.24022650695812428,    0.6931471805599455};

    // 2^f - 1 for |f| <= 0.5, within 4e-14 of 2^f. Real as for sinKernel.
    template <typename Real>
    inline Real exp2MinusOneKernel (Real f) noexcept
    {
        const auto* c = exp2Coefficients;
        const Real p =
            (((((((c[0] * f + c[1]) * f + c[2]) * f + c[3]) * f + c[4]) * f + c[5]) * f + c[6]) * f + c[7]) * f + c[8];
        return f * p;
    }

    // sin(x) of a double: reduced by the nearest multiple of pi, the sign from its parity.
    inline double sinOfDouble (double x) noexcept
    {
        const double shifted = x * inversePi + roundingShift;
        const double q = shifted - roundingShift;
        const double s = sinKernel (x - q * piDouble);
        const uint64_t odd = bitsOf (shifted) & 1u;
        return fromBits (bitsOf (s) ^ (odd << 63));
    }

    // 2^y split as 2^k (exact, built from bits) times 2^f; y held to [-1000, 1000] so the
    // exponent field never overflows. The difference from 2^f's 1 is returned separately so
    // that tanh can form e^x - 1 without cancellation.
    struct PowerOfTwo
    {
        double scale;    // 2^k
        double minusOne; // 2^f - 1
    };

    inline PowerOfTwo splitExp2 (double y) noexcept
    {
        const double held = y > 1000.0 ? 1000.0 : (y < -1000.0 ? -1000.0 : y);
        const double shifted = held + roundingShift;
        const double k = shifted - roundingShift;
        // The low 32 bits of the sum are k in two's complement; sign-extended, then biased.
        const uint64_t low = (bitsOf (shifted) & 0xFFFFFFFFu) ^ 0x80000000u;
        const uint64_t biased = low + 1023u - 0x80000000u;
        return {fromBits (biased << 52), exp2MinusOneKernel (held - k)};
    }

    inline double exp2OfDouble (double y) noexcept
    {
        const auto p = splitExp2 (y);
        return p.scale + p.scale * p.minusOne;
    }
} // namespace fastmath

inline float fastSin (float x) noexcept { return static_cast<float> (fastmath::sinOfDouble (x)); }

inline float fastCos (float x) noexcept
{
    return static_cast<float> (fastmath::sinOfDouble (static_cast<double> (x) + fastmath::halfPiDouble));
}

inline float fastExp2 (float x) noexcept { return static_cast<float> (fastmath::exp2OfDouble (x)); }

inline float fastExp (float x) noexcept
{
    return static_cast<float> (fastmath::exp2OfDouble (static_cast<double> (x) * fastmath::log2e));
}

// sin and cos of every lane as doubles, with sinOfDouble's accuracy; branch-free, so the loop
// vectorizes (two lanes in SSE2).
template <int N>
inline void fastSinCosLanes (const float* x, double* sines, double* cosines) noexcept
{
    for (int i = 0; i < N; ++i)
    {
        const double xd = x[i];
        sines[i] = fastmath::sinOfDouble (xd);
        cosines[i] = fastmath::sinOfDouble (xd + fastmath::halfPiDouble);
    }
}

// tanh(x) = (e^2|x| - 1) / (e^2|x| + 1) with the sign of x; past |x| = 10 the float result is 1.
inline float fastTanh (float x) noexcept
{
    const double a = std::fabs (static_cast<double> (x));
    const double held = a > 10.0 ? 10.0 : a;
    const auto p = fastmath::splitExp2 (2.0 * fastmath::log2e * held);
    const double em1 = p.scale * p.minusOne + (p.scale - 1.0);
    const double t = em1 / (em1 + 2.0);
    return static_cast<float> (std::copysign (t, static_cast<double> (x)));
}
} // namespace morvane
