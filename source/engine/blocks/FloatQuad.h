#pragma once

#include "engine/blocks/LaneTypes.h"
#include "engine/blocks/Svf.h"

#include <cstdint>

namespace morvane
{
// The sources' banks of players, pipes and filters step four lanes at a time in FloatQuad
// (LaneTypes.h); each lane computes what its scalar form would, and sums across lanes run in a
// fixed order on every machine.

// Lane by lane: x - 1 where x >= 1, else x (a phase wrapped once).
inline FloatQuad wrappedQuad (FloatQuad x) noexcept
{
    return x - selectQuad (x >= splatQuad (1.0f), splatQuad (1.0f), splatQuad (0.0f));
}

// The band-limited saw of polyBlepSaw on four phases at once, the step correction near the reset
// chosen by masks, not branches: with e the signed distance to the reset (phase, or phase - 1
// past one half), the correction is (1 - |e| / increment)^2 within one step of it, added after
// the reset and taken off before it. The same values as polyBlepSaw within a few float steps,
// and the same phase step.
inline FloatQuad polyBlepSawQuad (FloatQuad& phase, FloatQuad increment) noexcept
{
    const FloatQuad one = splatQuad (1.0f);
    const FloatQuad e = phase - selectQuad (phase >= splatQuad (0.5f), one, splatQuad (0.0f));
    const MaskQuad signBit = MaskQuad::splat (INT32_MIN);
    const MaskQuad eBits = bitsOf (e);
    const FloatQuad magnitude = floatsOf (eBits & ~signBit);
    FloatQuad m = one - magnitude / increment;
    m = selectQuad (m > splatQuad (0.0f), m, splatQuad (0.0f));
    const FloatQuad correction = floatsOf (bitsOf (m * m) ^ (eBits & signBit));
    const FloatQuad y = 2.0f * phase - 1.0f + correction;
    phase = wrappedQuad (phase + increment);
    return y;
}

// sin and cos of four angles from 0 to 2 pi (phases times 2 pi), in float arithmetic: the nearest
// quarter turn taken off in three parts (the first two exact for the quarter turns used), then
// polynomials of our own least-squares fit on [-pi/4, pi/4]. Within 1e-7 of sin and cos of
// the same float angles.
inline void sinCosQuad (FloatQuad x, FloatQuad& sine, FloatQuad& cosine) noexcept
{
    const MaskQuad quarter = truncatedToInts (x * 0.636619747f + 0.5f);
    const FloatQuad k = toFloats (quarter);
    const FloatQuad r = ((x - k * 1.5703125f) - k * 4.837512969970703e-4f) - k * 7.549790126e-8f;
    const FloatQuad u = r * r;
    const FloatQuad s = r + r * u * ((-1.9513932e-4f * u + 8.3321482e-3f) * u - 0.16666654f);
    const FloatQuad c = 1.0f + u * (((2.4389206e-5f * u - 1.38867483e-3f) * u + 4.16666232e-2f) * u - 0.5f);
    const MaskQuad odd = (quarter & 1) != 0;
    const FloatQuad swappedSine = selectQuad (odd, c, s);
    const FloatQuad swappedCosine = selectQuad (odd, s, c);
    sine = floatsOf (bitsOf (swappedSine) ^ ((quarter & 2) << 30));
    cosine = floatsOf (bitsOf (swappedCosine) ^ (((quarter + 1) & 2) << 30));
}

struct SvfQuadOutput
{
    FloatQuad band;
    FloatQuad low;
    FloatQuad high;
};

// Four Svf filters in lanes, each ticking as Svf::tick does.
struct SvfQuad
{
    FloatQuad ic1eq = splatQuad (0.0f);
    FloatQuad ic2eq = splatQuad (0.0f);
    FloatQuad a1 = splatQuad (1.0f);
    FloatQuad a2 = splatQuad (0.0f);
    FloatQuad a3 = splatQuad (0.0f);
    FloatQuad k = splatQuad (1.0f);

    SvfQuadOutput tick (FloatQuad x) noexcept
    {
        const FloatQuad d = x - ic2eq;
        const FloatQuad band = a1 * ic1eq + a2 * d;
        const FloatQuad low = ic2eq + a2 * ic1eq + a3 * d;
        ic1eq = 2.0f * band - ic1eq;
        ic2eq = 2.0f * low - ic2eq;
        return {band, low, x - k * band - low};
    }

    // The coefficients of one lane from a tuned Svf.
    void setLane (int lane, const Svf& tuned) noexcept
    {
        a1.setLane (lane, tuned.a1);
        a2.setLane (lane, tuned.a2);
        a3.setLane (lane, tuned.a3);
        k.setLane (lane, tuned.k);
    }

    void resetState() noexcept
    {
        ic1eq = splatQuad (0.0f);
        ic2eq = splatQuad (0.0f);
    }
};
} // namespace morvane
