#pragma once

#include "engine/blocks/FloatQuad.h"

namespace morvane
{
// sin of four float angles in [0, 2 pi] at once, in floats throughout: within 2e-7 of the exact
// sine, for banks whose sum is a float anyway (about twice as cheap as two double pairs). Plain
// SSE2 arithmetic, so every machine computes the same values.
inline FloatQuad sinOfAngleQuad (FloatQuad x) noexcept
{
    // x = q pi + r with |r| <= pi / 2. pi is split in two: q pi's first part is exact for the q of
    // this range (0, 1, 2) and x minus it is exact too, so r carries one rounding.
    constexpr float roundingShift = 12582912.0f; // 1.5 x 2^23
    constexpr float inversePi = 0.318309873f;
    constexpr float piHigh = 3.14159274f;
    constexpr float piLow = -8.74227766e-8f;
    const FloatQuad shifted = x * inversePi + roundingShift;
    const FloatQuad q = shifted - roundingShift;
    const FloatQuad r = (x - q * piHigh) - q * piLow;

    // sin r = r + r^3 p(r^2), p a least-squares fit (relative error 6e-9 before rounding).
    const FloatQuad u = r * r;
    const FloatQuad p = ((2.60577781e-6f * u - 1.98096008e-4f) * u + 8.33306648e-3f) * u - 0.166666597f;
    const FloatQuad s = r + r * u * p;

    // Odd q turns the sign.
    return floatsOf (bitsOf (s) ^ ((bitsOf (shifted) & 1) << 31));
}
} // namespace morvane
