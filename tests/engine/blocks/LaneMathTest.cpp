#include "engine/blocks/LaneMath.h"
#include "engine/blocks/FastMath.h"
#include "engine/blocks/PolyBlep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace morvane
{
namespace
{
    float librarySin (float x) { return std::sin (x); }
    float libraryCos (float x) { return std::cos (x); }
    float libraryExp2 (float x) { return std::exp2 (x); }
    float libraryTanh (float x) { return std::tanh (x); }
} // namespace
} // namespace morvane

namespace morvane
{
namespace
{
    struct QuadRange
    {
        const char* name;
        FloatQuad (*lanes) (FloatQuad);
        float (*scalar) (float);
        float (*library) (float);
        float from, to;
        int usedLanes;
    };

    FloatQuad tanhLanes (FloatQuad x) { return tanhOfQuad (x); }

    // Every lane gives the scalar stand-in's value to the bit (and so stays within 1e-6 of the
    // library), over the arguments the voice passes: the folder's sines up to 3 pi, the walks'
    // cosines over [0, pi], the pitch ratios' exponents within a fifth of an octave, the metal
    // loops' tanh. Unused lanes come back 0.
    TEST (LaneMath, EveryLaneMatchesTheScalarStandInAndTheLibrary)
    {
        const QuadRange ranges[] = {
            {"sin", sinOfQuad<4>, fastSin, librarySin, -9.5f, 9.5f, 4},
            {"sin", sinOfQuad<2>, fastSin, librarySin, 0.0f, 6.3f, 2},
            {"cos", cosOfQuad<4>, fastCos, libraryCos, 0.0f, 3.1416f, 4},
            {"cos", cosOfQuad<2>, fastCos, libraryCos, -3.1416f, 3.1416f, 2},
            {"exp2", exp2OfQuad<4>, fastExp2, libraryExp2, -0.2f, 0.2f, 4},
            {"exp2", exp2OfQuad<2>, fastExp2, libraryExp2, -20.0f, 20.0f, 2},
            {"tanh", tanhLanes, fastTanh, libraryTanh, -12.0f, 12.0f, 2},
            {"tanh", tanhLanes, fastTanh, libraryTanh, -1e-3f, 1e-3f, 2},
        };
        constexpr int steps = 100000;
        for (const auto& r : ranges)
        {
            for (int i = 0; i <= steps; ++i)
            {
                const float span = r.to - r.from;
                FloatQuad x{};
                for (int l = 0; l < 4; ++l)
                    x.setLane (l, r.from + span * static_cast<float> ((i * 4 + l * 7919) % (4 * steps + 1)) /
                                               static_cast<float> (4 * steps));
                const FloatQuad y = r.lanes (x);
                for (int l = 0; l < 4; ++l)
                {
                    if (l >= r.usedLanes)
                    {
                        ASSERT_EQ (y[l], 0.0f) << r.name << " lane " << l;
                        continue;
                    }
                    ASSERT_EQ (y[l], r.scalar (x[l])) << r.name << "(" << x[l] << ") lane " << l;
                    const float library = r.library (x[l]);
                    ASSERT_LE (std::fabs (y[l] - library), 1e-6f * std::max (1.0f, std::fabs (library)))
                        << r.name << "(" << x[l] << ") lane " << l;
                }
            }
        }
    }

    struct FloatRange
    {
        const char* name;
        FloatQuad (*lanes) (FloatQuad);
        float (*library) (float);
        float from, to;
        bool relative;
        float allowed;
    };

    // The float-arithmetic kernels against the library over the arguments the voice passes (the
    // folder's and the sub's sines up to 3 pi either side, the walks' cosines over [0, pi], the
    // pitch ratios' exponents, the metal loops' tanh) and beyond: measured, sin stays within
    // 6e-8, cos within 1.2e-7 and exp2 within 1.2e-7 relative (2e-7 allowed), tanh within 3.3e-7
    // relative near 0 (4e-7 allowed).
    TEST (LaneMath, FloatKernelsStayWithinAFewFloatStepsOfTheLibrary)
    {
        const FloatRange ranges[] = {
            {"sin", sinFloatQuad, librarySin, -9.43f, 9.43f, false, 2e-7f},
            {"sin", sinFloatQuad, librarySin, -1e-3f, 1e-3f, false, 2e-7f},
            {"cos", cosFloatQuad, libraryCos, 0.0f, 3.1416f, false, 2e-7f},
            {"cos", cosFloatQuad, libraryCos, 3.0f, 3.1416f, false, 2e-7f},
            {"exp2", exp2FloatQuad, libraryExp2, -0.5f, 0.5f, true, 2e-7f},
            {"exp2", exp2FloatQuad, libraryExp2, -20.0f, 20.0f, true, 2e-7f},
            {"tanh", tanhFloatQuad, libraryTanh, -12.0f, 12.0f, false, 4e-7f},
            {"tanh", tanhFloatQuad, libraryTanh, -1e-3f, 1e-3f, true, 4e-7f},
            {"tanh", tanhFloatQuad, libraryTanh, 1e-30f, 1e-20f, true, 4e-7f},
        };
        constexpr int steps = 400000;
        for (const auto& r : ranges)
        {
            for (int i = 0; i <= steps; i += 4)
            {
                FloatQuad x{};
                for (int l = 0; l < 4; ++l)
                    x.setLane (l, r.from + (r.to - r.from) * static_cast<float> (std::min (i + l, steps)) /
                                               static_cast<float> (steps));
                const FloatQuad y = r.lanes (x);
                for (int l = 0; l < 4; ++l)
                {
                    const float library = r.library (x[l]);
                    const float scale = r.relative ? std::fabs (library) : 1.0f;
                    ASSERT_LE (std::fabs (y[l] - library), r.allowed * scale) << r.name << "(" << x[l] << ")";
                }
            }
        }
        const FloatQuad exact = exp2FloatQuad (FloatQuad{0.0f, 1.0f, -3.0f, 10.0f});
        EXPECT_EQ (exact[0], 1.0f);
        EXPECT_EQ (exact[1], 2.0f);
        EXPECT_EQ (exact[2], 0.125f);
        EXPECT_EQ (exact[3], 1024.0f);
    }

    TEST (LaneMath, TanhKeepsTheSignOfZeroAndSaturates)
    {
        FloatQuad (*const kernels[]) (FloatQuad) = {tanhLanes, tanhFloatQuad};
        for (const auto tanhOf : kernels)
        {
            const FloatQuad y = tanhOf (FloatQuad{-0.0f, -40.0f, 0.0f, 0.0f});
            EXPECT_EQ (y[0], 0.0f);
            EXPECT_TRUE (std::signbit (y[0]));
            EXPECT_EQ (y[1], -1.0f);
            const FloatQuad z = tanhOf (FloatQuad{40.0f, 1e-30f, 0.0f, 0.0f});
            EXPECT_EQ (z[0], 1.0f);
            EXPECT_EQ (z[1], 1e-30f);
        }
        const FloatQuad n = tanhFloatQuad (FloatQuad{std::nanf (""), -std::nanf (""), 1e30f, -1e30f});
        EXPECT_TRUE (std::isnan (n[0]));
        EXPECT_TRUE (std::isnan (n[1]));
        EXPECT_EQ (n[2], 1.0f);
        EXPECT_EQ (n[3], -1.0f);
    }

    // The four-lane saw gives the scalar saw's values and phases exactly, lane by lane: phases
    // inside the start and end corrections, between them, at the wrap, and increments from a
    // sub-bass drone to a quarter of the rate. Lanes left out of the corrections give the plain
    // ramp 2 phase - 1 and step the same.
    TEST (LaneMath, EveryLaneMatchesTheScalarSaw)
    {
        const float phases[] = {0.0f, 1e-6f, 0.0004f, 0.002f, 0.01f, 0.3f, 0.5f, 0.7f, 0.9971f, 0.9996f, 0.999999f};
        const float increments[] = {0.0003f, 0.0021f, 0.0172f, 0.25f};
        for (const float a : phases)
        {
            for (const float b : phases)
            {
                for (const float inc : increments)
                {
                    FloatQuad phase = {a, b, a, b};
                    const FloatQuad increment = {inc, inc, 0.5f * inc, 1.7f * inc};
                    FloatQuad scalarPhase = phase;
                    FloatQuad maskedPhase = phase;
                    for (int step = 0; step < 3; ++step)
                    {
                        const FloatQuad saw = polyBlepSawExactQuad (phase, increment);
                        const FloatQuad ramp = 2.0f * maskedPhase - 1.0f;
                        const FloatQuad masked = polyBlepSawExactQuad (maskedPhase, increment, MaskQuad{-1, 0, -1, 0});
                        for (int l = 0; l < 4; ++l)
                        {
                            float p = scalarPhase[l];
                            const float expected = polyBlepSaw (p, increment[l]);
                            ASSERT_EQ (saw[l], expected) << "phase " << scalarPhase[l] << " inc " << increment[l];
                            ASSERT_EQ (phase[l], p) << "phase " << scalarPhase[l] << " inc " << increment[l];
                            ASSERT_EQ (masked[l], l % 2 == 0 ? expected : ramp[l]) << "lane " << l;
                            ASSERT_EQ (maskedPhase[l], p) << "lane " << l;
                            scalarPhase.setLane (l, p);
                        }
                    }
                }
            }
        }
    }
} // namespace
} // namespace morvane
