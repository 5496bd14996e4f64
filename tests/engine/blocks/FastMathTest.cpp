/*
 * Checks the scalar fast sine, cosine, exponentials and tanh, the double-pair power, sine and exp2
 * kernels, and the four-lane angle sine against the C library. Each test sweeps evenly spaced
 * arguments over a wide range and over a narrow one near zero. It asserts per argument, so the
 * first failing input is the one reported. Exact points, overflow, underflow and NaN are checked
 * separately. The pair tests hold each lane to the scalar kernel bit for bit, so pair and scalar
 * callers get the same numbers.
 */
#include "engine/blocks/FastMath.h"
#include "engine/blocks/DoublePair.h"
#include "engine/blocks/EngineMath.h"
#include "engine/blocks/FloatSine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace morvane
{
namespace
{
    // One tested function: its fast form, the float library form, and the double library form used
    // as the exact reference, swept over [from, to].
    struct Range
    {
        const char* name;
        float (*fast) (float);
        float (*library) (float);
        double (*precise) (double);
        float from, to;
    };

    // These wrappers give the overloaded std functions one float or double signature each, so they
    // fit the function-pointer fields.
    float librarySin (float x) { return std::sin (x); }
    float libraryCos (float x) { return std::cos (x); }
    float libraryExp (float x) { return std::exp (x); }
    float libraryExp2 (float x) { return std::exp2 (x); }
    float libraryTanh (float x) { return std::tanh (x); }
    double preciseSin (double x) { return std::sin (x); }
    double preciseCos (double x) { return std::cos (x); }
    double preciseExp (double x) { return std::exp (x); }
    double preciseExp2 (double x) { return std::exp2 (x); }
    double preciseTanh (double x) { return std::tanh (x); }

    // Within 1e-6 (relative past 1) of the C library's float functions, and within one float
    // step of the exact value (the library's double functions, rounded once).
    TEST (FastMath, StaysWithinOneStepOfTheExactValueAnd1eMinus6OfTheLibrary)
    {
        // Each function gets a wide range over its useful domain and a narrow one around zero,
        // where relative error is hardest to keep. exp2's wide range runs from -126 to 127.
        const Range ranges[] = {
            {"sin", fastSin, librarySin, preciseSin, -200.0f, 200.0f},
            {"sin", fastSin, librarySin, preciseSin, -1e-3f, 1e-3f},
            {"cos", fastCos, libraryCos, preciseCos, -200.0f, 200.0f},
            {"exp", fastExp, libraryExp, preciseExp, -87.0f, 88.0f},
            {"exp", fastExp, libraryExp, preciseExp, -1.0f, 1.0f},
            {"exp2", fastExp2, libraryExp2, preciseExp2, -126.0f, 127.0f},
            {"exp2", fastExp2, libraryExp2, preciseExp2, -0.2f, 0.2f},
            {"tanh", fastTanh, libraryTanh, preciseTanh, -12.0f, 12.0f},
            {"tanh", fastTanh, libraryTanh, preciseTanh, -1e-3f, 1e-3f},
        };
        constexpr int steps = 400000;
        for (const auto& r : ranges)
        {
            for (int i = 0; i <= steps; ++i)
            {
                // With 400000 steps over [-200, 200], neighbouring arguments are 0.001 apart.
                const float x = r.from + (r.to - r.from) * static_cast<float> (i) / static_cast<float> (steps);
                const float fast = r.fast (x);
                const float library = r.library (x);
                // The double result, rounded once to float, is the exact reference. step is the
                // gap from its magnitude to the next float up, so the fast value may miss by at
                // most one unit in the last place.
                const auto exact = static_cast<float> (r.precise (x));
                const float step =
                    std::nextafter (std::fabs (exact), std::numeric_limits<float>::infinity()) - std::fabs (exact);
                ASSERT_LE (std::fabs (fast - exact), step) << r.name << "(" << x << ")";
                // The library bound is absolute below magnitude 1 and relative above it. Near
                // exp(88), about 1.65e38, it widens to about 1.65e32.
                ASSERT_LE (std::fabs (fast - library), 1e-6f * std::max (1.0f, std::fabs (library)))
                    << r.name << "(" << x << ")";
            }
        }
    }

    // Arguments whose results are exactly representable must come back exact: the powers of two
    // from exp2 and tanh's saturated ±1 at ±30.
    TEST (FastMath, ExactWhereTheLibraryIsExact)
    {
        EXPECT_EQ (fastSin (0.0f), 0.0f);
        EXPECT_EQ (fastTanh (0.0f), 0.0f);
        EXPECT_EQ (fastExp2 (0.0f), 1.0f);
        EXPECT_EQ (fastExp (0.0f), 1.0f);
        EXPECT_EQ (fastCos (0.0f), 1.0f);
        EXPECT_EQ (fastExp2 (10.0f), 1024.0f);
        EXPECT_EQ (fastExp2 (-3.0f), 0.125f);
        EXPECT_EQ (fastTanh (30.0f), 1.0f);
        EXPECT_EQ (fastTanh (-30.0f), -1.0f);
    }

    // Out-of-range arguments must give infinity or 0 as the library does, not a finite value. NaN
    // must pass through each function.
    TEST (FastMath, OverflowUnderflowAndNaNLikeTheLibrary)
    {
        EXPECT_EQ (fastExp2 (200.0f), std::numeric_limits<float>::infinity());
        EXPECT_EQ (fastExp (1.0e6f), std::numeric_limits<float>::infinity());
        EXPECT_EQ (fastExp2 (-200.0f), 0.0f);
        EXPECT_EQ (fastExp (-1.0e6f), 0.0f);
        const float nan = std::numeric_limits<float>::quiet_NaN();
        EXPECT_TRUE (std::isnan (fastSin (nan)));
        EXPECT_TRUE (std::isnan (fastCos (nan)));
        EXPECT_TRUE (std::isnan (fastExp (nan)));
        EXPECT_TRUE (std::isnan (fastExp2 (nan)));
        EXPECT_TRUE (std::isnan (fastTanh (nan)));
    }

    // The whispers' envelope shape: powf (x, 0.8f) over [0, 1], two lanes at once.
    TEST (FastMath, PowerOfPairStaysWithinOneStepOfTheExactValueAnd1eMinus6OfTheLibrary)
    {
        // 0.8f is widened to double, so the exact reference uses the same exponent the float
        // library sees, not the double 0.8.
        const double y = 0.8f;
        constexpr int steps = 400000;
        // The scales 1e-3 and 1e-20 move the inputs to small and tiny magnitudes. For example,
        // (1e-20)^0.8 is 1e-16.
        for (const float scale : {1.0f, 1e-3f, 1e-20f})
        {
            for (int i = 0; i <= steps; i += 2)
            {
                // Consecutive sample points fill the two lanes, so between them the lanes see the
                // whole sweep.
                const float x0 = scale * static_cast<float> (i) / static_cast<float> (steps);
                const float x1 = scale * static_cast<float> (i + 1) / static_cast<float> (steps);
                const auto both = fastmath::powOfPair (DoublePair{x0, x1}, y);
                for (int lane = 0; lane < 2; ++lane)
                {
                    const float x = lane == 0 ? x0 : x1;
                    const auto fast = static_cast<float> (both[lane]);
                    const float library = std::pow (x, 0.8f);
                    const auto exact = static_cast<float> (std::pow (static_cast<double> (x), y));
                    const float step = std::nextafter (exact, std::numeric_limits<float>::infinity()) - exact;
                    ASSERT_LE (std::fabs (fast - exact), step) << "pow(" << x << ", 0.8)";
                    // Here the library bound is purely relative, because results go down to about
                    // 1e-16 and an absolute 1e-6 would accept nearly anything there.
                    ASSERT_LE (std::fabs (fast - library), 1e-6f * library) << "pow(" << x << ", 0.8)";
                }
            }
        }
        // The ends 0 and 1 must be exact. The 1.0 is compared as a double, so no rounding to float
        // hides an error.
        const auto ends = fastmath::powOfPair (DoublePair{0.0, 1.0}, y);
        EXPECT_EQ (static_cast<float> (ends[0]), 0.0f);
        EXPECT_EQ (ends[1], 1.0);
        // 2^-5 and 2^10 raised to 0.8 give 2^-4 and 2^8, which are exact powers of two.
        const auto powers = fastmath::powOfPair (DoublePair{0.03125, 1024.0}, 0.8);
        EXPECT_DOUBLE_EQ (powers[0], 0.0625);
        EXPECT_DOUBLE_EQ (powers[1], 256.0);
    }
    // The partial banks' sine: the angles 2 pi x phase of phases in [0, 1), four at once.
    TEST (FastMath, AngleQuadSineStaysWithin2eMinus7OfTheLibraryOverATurn)
    {
        // 2^20 phases over one turn, taken four lanes at a time, with neighbouring phases in
        // neighbouring lanes.
        constexpr int steps = 1 << 20;
        for (int i = 0; i < steps; i += 4)
        {
            // loadQuad is the aligned load (loadQuadUnaligned is the other), so the buffer is
            // aligned to 16 bytes.
            alignas (16) float angle[4];
            for (int lane = 0; lane < 4; ++lane)
                angle[lane] = twoPi * (static_cast<float> (i + lane) / static_cast<float> (steps));
            const FloatQuad sines = sinOfAngleQuad (loadQuad (angle));
            for (int lane = 0; lane < 4; ++lane)
            {
                const float library = std::sin (angle[lane]);
                ASSERT_LE (std::fabs (sines[lane] - library), 2e-7f) << "sin(" << angle[lane] << ")";
            }
        }
        // At 0 the sine must be exactly 0. At pi and two pi the float angles are not exact
        // multiples of pi, so the result is held to the library's small nonzero value, not to 0.
        const FloatQuad ends = sinOfAngleQuad (FloatQuad{0.0f, 0.5f * pi, pi, twoPi});
        EXPECT_EQ (ends[0], 0.0f);
        EXPECT_NEAR (ends[1], 1.0f, 1e-7f);
        EXPECT_NEAR (ends[2], std::sin (pi), 1e-7f);
        EXPECT_NEAR (ends[3], std::sin (twoPi), 1e-7f);
    }

    // The pair functions give each lane exactly what the scalar ones give.
    TEST (FastMath, PairsMatchTheScalarFunctionsLaneByLane)
    {
        // Each pair kernel with its scalar double kernel; the check is exact equality, not a
        // tolerance.
        const struct
        {
            const char* name;
            DoublePair (*pair) (DoublePair);
            double (*scalar) (double);
            double from, to;
        } ranges[] = {
            {"sin", fastmath::sinOfPair, fastmath::sinOfDouble, -300.0, 300.0},
            {"sin", fastmath::sinOfPair, fastmath::sinOfDouble, -1e-3, 1e-3},
            {"exp2", fastmath::exp2OfPair, fastmath::exp2OfDouble, -999.0, 999.0},
            {"exp2", fastmath::exp2OfPair, fastmath::exp2OfDouble, -0.6, 0.6},
        };
        constexpr int steps = 200000;
        for (const auto& r : ranges)
        {
            for (int i = 0; i < steps; ++i)
            {
                const double x0 = r.from + (r.to - r.from) * i / steps;
                // Lane 1 runs backward from the top of the range with a slightly different
                // spacing. The two lanes of a pair therefore hold different arguments, and a lane
                // swap would fail the check.
                const double x1 = r.to - (r.to - r.from) * i / (steps + 7.0);
                const DoublePair both = r.pair (DoublePair{x0, x1});
                ASSERT_EQ (both[0], r.scalar (x0)) << r.name << "(" << x0 << ")";
                ASSERT_EQ (both[1], r.scalar (x1)) << r.name << "(" << x1 << ")";
            }
        }
    }
} // namespace
} // namespace morvane
