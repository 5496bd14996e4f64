/*
 * Tests that check the noise functions as a chain, each one against the one below it. hashUnit is
 * checked against a 2^24 − 1 divisor. latticeValue and valueNoise are checked against hand-hashed
 * corners. fractalNoise is checked against valueNoise octaves built by hand. rustColour is checked
 * against the fractalNoise and valueNoise fields it is made from. Exact equality is used wherever
 * the test repeats the same float steps, and a small tolerance where the test reorders them.
 */
#include "editor/art/ArtNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace morvane;

namespace
{
// Divides by 2^24 − 1, which is exactly representable as a float, so a 24-bit hash of 16777215
// maps to exactly 1.0 and 0 maps to exactly 0.0.
constexpr float unit (std::uint32_t hashed) { return static_cast<float> (hashed) / 16777215.0f; }

struct LatticeCase
{
    int x, y, seed;
    std::uint32_t hashed; // worked by hand from the hash definition
};

// The cases include a negative x and a negative seed, so sign handling in the hash is covered. The
// origin with seed 0 hashes to 0.
const LatticeCase latticeCases[] = {
    {0, 0, 0, 0},        {1, 0, 0, 1339862}, {0, 1, 0, 11379749}, {0, 0, 1, 13842010},
    {-1, 0, 0, 6166909}, {0, 0, -1, 598305}, {3, -2, 7, 4694094},
};
} // namespace

TEST (ArtNoise, HashAndLatticeMatchHandWorkedValues)
{
    EXPECT_EQ (hashUnit (0), 0.0f);

    for (const auto& c : latticeCases)
        EXPECT_EQ (latticeValue (c.x, c.y, c.seed), unit (c.hashed)) << c.x << ", " << c.y << ", seed " << c.seed;
}

TEST (ArtNoise, HashReachesOneAndStaysInUnitRange)
{
    // The divisor is 2^24 - 1, so the top of the range is reachable: this input was found by inverting the hash.
    EXPECT_EQ (hashUnit (3143293654u), 1.0f);

    // Multiplying by 4099 wraps modulo 2^32, so the 2^20 samples are spread over the whole input
    // range. ASSERT stops at the first bad value instead of reporting up to a million failures.
    for (std::uint32_t h = 0; h < (1u << 20); ++h)
    {
        const float v = hashUnit (h * 4099u);
        ASSERT_GE (v, 0.0f);
        ASSERT_LE (v, 1.0f);
    }
}

TEST (ArtNoise, ValueNoiseEqualsLatticeAtIntegerPoints)
{
    EXPECT_EQ (valueNoise (0.0f, 0.0f, 0), 0.0f);

    for (const auto& c : latticeCases)
        EXPECT_EQ (valueNoise (static_cast<float> (c.x), static_cast<float> (c.y), c.seed), unit (c.hashed));
}

TEST (ArtNoise, ValueNoiseBlendsTheFourCornersWithSmoothedWeights)
{
    // Corners of the cell at (0, 0) for seed 3, hashed by hand.
    const float c00 = unit (6522748), c10 = unit (8795486), c01 = unit (1410179), c11 = unit (14030822);
    // The smoothing is 3t² − 2t³. For t = 0.25 that gives 0.1875 − 0.03125 = 0.15625, and for t =
    // 0.75 it gives 1.6875 − 0.84375 = 0.84375.
    const float sx = 0.15625f; // 0.25 smoothed
    const float sy = 0.84375f; // 0.75 smoothed
    const float expected = c00 * (1 - sx) * (1 - sy) + c10 * sx * (1 - sy) + c01 * (1 - sx) * sy + c11 * sx * sy;

    EXPECT_NEAR (valueNoise (0.25f, 0.75f, 3), expected, 1e-6f);
    // At the cell centre the smoothed weight is 0.5 on each axis, so every corner gets 0.25 and
    // the result is their plain mean.
    EXPECT_NEAR (valueNoise (0.5f, 0.5f, 3), (c00 + c10 + c01 + c11) / 4.0f, 1e-6f);
}

TEST (ArtNoise, ValueNoiseIsContinuousAndBoundedAcrossCells)
{
    for (int seed : {0, 17, -5})
    {
        float previous = valueNoise (-3.0f, 1.3f, seed);
        // Accumulating 0.001 never lands exactly on an integer, so cell boundaries are crossed
        // between samples on both sides of zero. A step above 0.01 would reveal a seam.
        for (float x = -3.0f; x < 3.0f; x += 0.001f)
        {
            const float v = valueNoise (x, 1.3f, seed);
            ASSERT_GE (v, 0.0f);
            ASSERT_LE (v, 1.0f);
            ASSERT_LT (std::abs (v - previous), 0.01f) << "jump at x = " << x;
            previous = v;
        }
    }
}

TEST (ArtNoise, FractalOctavesUseGainHalfAndFactor203WithOwnSeeds)
{
    const float points[][2] = {{0.3f, 0.7f}, {12.25f, -4.5f}, {101.1f, 33.9f}};

    for (const auto& p : points)
    {
        const float x = p[0], y = p[1];
        // With one octave the fractal sum is exactly the plain value noise.
        EXPECT_EQ (fractalNoise (x, y, 9, 1), valueNoise (x, y, 9));

        const float first = valueNoise (x, y, 9);
        const float second = valueNoise (2.03f * x, 2.03f * y, 9 + 31);
        // Amplitudes halve each octave and the sum is divided by their total. Two octaves give
        // (1·first + 0.5·second)/1.5 = (2·first + second)/3. Each octave scales the coordinates by
        // 2.03 and adds 31 to the seed.
        EXPECT_NEAR (fractalNoise (x, y, 9, 2), (2.0f * first + second) / 3.0f, 1e-6f);

        const float third = valueNoise (2.03f * 2.03f * x, 2.03f * 2.03f * y, 9 + 62);
        // Three octaves have a total amplitude of 1 + 0.5 + 0.25 = 1.75, giving weights 4, 2 and 1
        // over 7.
        EXPECT_NEAR (fractalNoise (x, y, 9, 3), (4.0f * first + 2.0f * second + third) / 7.0f, 1e-6f);
    }
}

TEST (ArtNoise, FractalNoiseStaysInUnitRange)
{
    // Dividing by the amplitude total is what keeps every octave count inside [0, 1].
    for (int octaves = 1; octaves <= 4; ++octaves)
        for (float y = -50.0f; y < 50.0f; y += 3.7f)
            for (float x = -50.0f; x < 50.0f; x += 0.37f)
            {
                const float v = fractalNoise (x, y, 211, octaves);
                ASSERT_GE (v, 0.0f);
                ASSERT_LE (v, 1.0f);
            }
}

TEST (ArtNoise, SmoothstepClampsAndEases)
{
    struct Case
    {
        float edge0, edge1, v, expected;
    };
    // Values outside the edges clamp to 0 or 1. For 0.475 between 0.35 and 0.6, t = 0.125/0.25 =
    // 0.5, which eases to 0.5.
    const Case cases[] = {
        {0.0f, 1.0f, -1.0f, 0.0f},  {0.0f, 1.0f, 0.0f, 0.0f},    {0.0f, 1.0f, 0.25f, 0.15625f},
        {0.0f, 1.0f, 0.5f, 0.5f},   {0.0f, 1.0f, 1.0f, 1.0f},    {0.0f, 1.0f, 7.0f, 1.0f},
        {0.45f, 0.62f, 0.3f, 0.0f}, {0.45f, 0.62f, 0.62f, 1.0f}, {0.35f, 0.6f, 0.475f, 0.5f},
    };

    for (const auto& c : cases)
        EXPECT_NEAR (smoothstep (c.edge0, c.edge1, c.v), c.expected, 2e-6f)
            << c.edge0 << ".." << c.edge1 << " at " << c.v;
}

TEST (ArtNoise, RustColourStaysWithinItsPalette)
{
    // Every result is a blend of the iron base and the blood-rust-amber tone.
    for (float amount : {-1.0f, 0.08f, 0.15f, 0.3f, 2.0f})
        for (float y = 0.0f; y < 600.0f; y += 7.3f)
            for (float x = 0.0f; x < 600.0f; x += 3.1f)
            {
                // Coverage amounts below 0 and above 1 are included, so the clamping of amount is
                // covered too. The bounds are the lowest and highest value each channel takes at
                // either end of the blend, with 1e-6 of slack for rounding.
                const auto c = rustColour (x, y, amount, 42);
                ASSERT_GE (c.red, 0x1d / 255.0f - 1e-6f);
                ASSERT_LE (c.red, 0xc0 / 255.0f + 1e-6f);
                ASSERT_GE (c.green, 0x18 / 255.0f - 1e-6f);
                ASSERT_LE (c.green, 0x70 / 255.0f + 1e-6f);
                ASSERT_GE (c.blue, 0x0c / 255.0f - 1e-6f);
                ASSERT_LE (c.blue, 0x2c / 255.0f + 1e-6f);
            }
}

TEST (ArtNoise, RustColourWithoutCoverageIsTheIronBase)
{
    for (float y = 0.0f; y < 300.0f; y += 11.0f)
        for (float x = 0.0f; x < 300.0f; x += 5.0f)
        {
            // An amount of −2 leaves no rust. The colour is then the iron base, interpolated
            // between its two colours by three-octave noise at scale 36 with the seed plus 7.
            const auto c = rustColour (x, y, -2.0f, 1337);
            const float mottle = fractalNoise (x / 36.0f, y / 36.0f, 1337 + 7, 3);
            EXPECT_FLOAT_EQ (c.red, 0x1d / 255.0f + (0x3a / 255.0f - 0x1d / 255.0f) * mottle);
            EXPECT_FLOAT_EQ (c.green, 0x18 / 255.0f + (0x32 / 255.0f - 0x18 / 255.0f) * mottle);
            EXPECT_FLOAT_EQ (c.blue, 0x15 / 255.0f + (0x2c / 255.0f - 0x15 / 255.0f) * mottle);
        }
}

TEST (ArtNoise, FullRustTakesAmberOnlyWhereTheGrainIsBright)
{
    int flecks = 0, plain = 0;

    for (float y = 0.0f; y < 300.0f; y += 3.0f)
        for (float x = 0.0f; x < 300.0f; x += 1.5f)
        {
            const auto c = rustColour (x, y, 5.0f, 777);
            // The amber tone is mixed by two-octave noise at scale 20 with the seed plus 3. Flecks
            // come from single-octave value noise at scale 7 with the seed plus 13.
            const float mix = fractalNoise (x / 20.0f, y / 20.0f, 777 + 3, 2);
            const float toneRed = 0x4a / 255.0f + (0x9a / 255.0f - 0x4a / 255.0f) * mix;
            const float grain = valueNoise (x / 7.0f, y / 7.0f, 777 + 13);

            if (grain <= 0.72f)
            {
                ++plain;
                ASSERT_FLOAT_EQ (c.red, toneRed);
            }
            else
            {
                ++flecks;
                // The weight is (grain − 0.72)·2.5, so grain 0.9 gives 0.45. Because value noise
                // never exceeds 1, the weight is capped at 0.28·2.5 = 0.7.
                const float weight = (grain - 0.72f) * 2.5f;
                ASSERT_NEAR (c.red, toneRed + (0xc0 / 255.0f - toneRed) * weight, 1e-6f);
                ASSERT_LE (weight, 0.7f + 1e-6f);
            }
        }

    EXPECT_GT (flecks, 0);
    // Grain above 0.72 is the minority, so plain pixels must outnumber flecks, and there must be
    // at least one fleck to show the branch is taken.
    EXPECT_GT (plain, flecks);
}
