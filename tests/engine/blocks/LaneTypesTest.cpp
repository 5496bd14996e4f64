/*
 * Checks the lane types FloatQuad, MaskQuad, DoublePair and BitsPair against scalar C++ lane by
 * lane: construction and lane access, arithmetic, comparisons, selects, min and max, shuffles and
 * conversions. Float results are compared by bit pattern, so -0 and +0 differ, while any NaN
 * matches any NaN. The last test builds every pair from a table of edge values and runs each
 * comparison in its quad, quad-scalar and scalar-quad forms. Each mask also goes through
 * selectQuad. LaneReport objects count the mismatches and report them through gtest when they are
 * destroyed at the end of their scope.
 */
#include "engine/blocks/LaneTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace morvane;

namespace
{
const float quietNaN = std::numeric_limits<float>::quiet_NaN();

// memcpy reads a float's bits without the undefined behaviour of a pointer cast.
uint32_t bitsOfFloat (float x)
{
    uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

uint64_t bitsOfDouble (double x)
{
    uint64_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

// Lane l of q against the float expected, to the bit (NaN matches NaN).
void expectLanes (FloatQuad q, const float (&expected)[4], const char* what)
{
    for (int l = 0; l < 4; ++l)
    {
        // NaN never equals itself and may carry any payload, so any two NaNs pass. Every other
        // value must match to the bit, so +0 against -0 fails.
        const bool bothNaN = std::isnan (q[l]) && std::isnan (expected[l]);
        EXPECT_TRUE (bothNaN || bitsOfFloat (q[l]) == bitsOfFloat (expected[l]))
            << what << " lane " << l << ": " << q[l] << ", expected " << expected[l];
    }
}

void expectLanes (MaskQuad m, const int32_t (&expected)[4], const char* what)
{
    for (int l = 0; l < 4; ++l)
        EXPECT_EQ (m[l], expected[l]) << what << " lane " << l;
}
} // namespace

TEST (LaneTypes, LanesKeepTheirOrderThroughConstructionLoadsStoresAndLaneAccess)
{
    const FloatQuad q = {1.0f, 2.0f, 3.0f, 4.0f};
    expectLanes (q, {1.0f, 2.0f, 3.0f, 4.0f}, "constructed");
    expectLanes (FloatQuad{}, {0.0f, 0.0f, 0.0f, 0.0f}, "empty braces");
    expectLanes (splatQuad (-2.5f), {-2.5f, -2.5f, -2.5f, -2.5f}, "splat");

    // loadQuad and storeQuad are the aligned forms, so the array is aligned to 16 bytes. memory +
    // 4 stays aligned; memory + 1 needs the unaligned load.
    alignas (16) float memory[8] = {9.0f, 8.0f, 7.0f, 6.0f, 5.0f, 4.0f, 3.0f, 2.0f};
    expectLanes (loadQuad (memory + 4), {5.0f, 4.0f, 3.0f, 2.0f}, "aligned load");
    expectLanes (loadQuadUnaligned (memory + 1), {8.0f, 7.0f, 6.0f, 5.0f}, "unaligned load");
    storeQuad (memory, q);
    EXPECT_EQ (memory[0], 1.0f);
    EXPECT_EQ (memory[3], 4.0f);
    EXPECT_EQ (memory[4], 5.0f) << "a store writes four lanes only";

    // Each lane is set in turn on a fresh copy, so a setLane that writes the wrong lane, or more
    // than one, is caught.
    for (int l = 0; l < 4; ++l)
    {
        FloatQuad changed = q;
        changed.setLane (l, -1.0f);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ (changed[k], k == l ? -1.0f : q[k]) << "lane " << l << " set, lane " << k << " read";
    }

    // INT32_MIN and INT32_MAX show that each lane keeps all 32 bits.
    const MaskQuad m = {-1, 7, INT32_MIN, INT32_MAX};
    expectLanes (m, {-1, 7, INT32_MIN, INT32_MAX}, "mask constructed");
    alignas (16) int32_t ints[4];
    storeQuad (ints, m);
    expectLanes (loadQuad (ints), {-1, 7, INT32_MIN, INT32_MAX}, "mask stored and loaded");
    MaskQuad changedMask = m;
    changedMask.setLane (2, 5);
    expectLanes (changedMask, {-1, 7, 5, INT32_MAX}, "mask lane set");

    // -1.0e300 is far outside float range, so it would show if a pair lane passed through float.
    const DoublePair p = {0.25, -1.0e300};
    EXPECT_EQ (p[0], 0.25);
    EXPECT_EQ (p[1], -1.0e300);
    alignas (16) double doubles[2];
    storePair (doubles, p);
    EXPECT_EQ (doubles[0], 0.25);
    EXPECT_EQ (loadPair (doubles)[1], -1.0e300);
    // Lane 1 has only its high 32 bits set, so any truncation of the 64-bit lanes would show.
    const BitsPair b = {1u, 0xFFFFFFFF00000000u};
    EXPECT_EQ (b[0], 1u);
    EXPECT_EQ (b[1], 0xFFFFFFFF00000000u);
}

TEST (LaneTypes, ArithmeticIsTheScalarArithmeticOfEachLane)
{
    // Values whose sums, products and quotients round, so an operand order or lane mix-up shows.
    const float a[4] = {0.1f, -3.7f, 1.0e-3f, 12345.678f};
    const float b[4] = {0.3f, 1.0f / 3.0f, -7.0f, 1.0e-7f};
    const FloatQuad qa = {a[0], a[1], a[2], a[3]};
    const FloatQuad qb = {b[0], b[1], b[2], b[3]};
    const float s = 0.7f;
    // Expected values come from plain float arithmetic in the same operand order as the quad
    // expression, so equal bits can be required.
    float sum[4], difference[4], product[4], quotient[4], scaledLeft[4], scaledRight[4], fromScalar[4], over[4];
    for (int l = 0; l < 4; ++l)
    {
        sum[l] = a[l] + b[l];
        difference[l] = a[l] - b[l];
        product[l] = a[l] * b[l];
        quotient[l] = a[l] / b[l];
        scaledLeft[l] = s * a[l];
        scaledRight[l] = a[l] * s;
        fromScalar[l] = s - a[l];
        over[l] = s / a[l];
    }
    expectLanes (qa + qb, sum, "+");
    expectLanes (qa - qb, difference, "-");
    expectLanes (qa * qb, product, "*");
    expectLanes (qa / qb, quotient, "/");
    expectLanes (s * qa, scaledLeft, "scalar *");
    expectLanes (qa * s, scaledRight, "* scalar");
    expectLanes (s - qa, fromScalar, "scalar -");
    expectLanes (s / qa, over, "scalar /");
    FloatQuad accumulated = qa;
    accumulated += qb;
    expectLanes (accumulated, sum, "+=");

    const DoublePair pa = {0.1, -3.7};
    const DoublePair pb = {0.3, 1.0 / 3.0};
    // DoublePair with a double scalar on either side. The expected values are computed in the same
    // order, so they must match exactly.
    EXPECT_EQ ((pa * pb + 0.5)[1], -3.7 * (1.0 / 3.0) + 0.5);
    EXPECT_EQ ((pa / pb - pb)[0], 0.1 / 0.3 - 0.3);
    EXPECT_EQ ((2.0 * pa)[1], -7.4);

    // Integer lanes wrap as two's complement; right shifts are logical.
    const MaskQuad ma = {INT32_MAX, -5, 3, 0};
    // INT32_MAX + 1 wraps to INT32_MIN in lane 0.
    expectLanes (ma + 1, {INT32_MIN, -4, 4, 1}, "int +");
    expectLanes (ma - MaskQuad{1, 1, 5, 0}, {INT32_MAX - 1, -6, -2, 0}, "int -");
    // 6 is binary 110. INT32_MAX keeps 110, and shifting by 29 pushes bits past the top, leaving
    // 0xC0000000. -5 (…1011) and 3 (011) both keep 010, which gives 1 << 30.
    expectLanes ((ma & 6) << 29, {static_cast<int32_t> (0xC0000000u), 1 << 30, 1 << 30, 0}, "and, shift");
    // ~INT32_MAX is INT32_MIN and ~-5 is 4. ~3 is -4, which xor -1 turns back to 3, and ~0 is -1.
    expectLanes (~ma ^ MaskQuad{0, 0, -1, 0}, {INT32_MIN, 4, 3, -1}, "not, xor");
    // A logical shift fills with zeros, so -5 (0xFFFFFFFB) becomes 0x7FFF rather than -1, and
    // INT32_MAX gives 0x3FFF.
    expectLanes (ma >> 17, {0x3FFF, 0x7FFF, 0, 0}, "logical >>");
    // Both 64-bit lanes hold the top and bottom bits. >> 63 leaves 1, and << 1 drops the top bit
    // and leaves 2. Adding 0x7FFFFFFFFFFFFFFF carries out to 0, and ~ leaves 0xFE in the low byte.
    const BitsPair top = BitsPair::splat (0x8000000000000001u);
    EXPECT_EQ ((top >> 63)[0], 1u);
    EXPECT_EQ ((top << 1)[1], 2u);
    EXPECT_EQ ((top + BitsPair{0x7FFFFFFFFFFFFFFFu, 1u})[0], 0u);
    EXPECT_EQ ((top - BitsPair{2u, 1u})[1], 0x8000000000000000u);
    EXPECT_EQ ((~top & 0xFFu)[0], 0xFEu);
}

TEST (LaneTypes, ComparisonsGiveWholeLaneMasksAndNaNComparesFalse)
{
    // The NaN in lane 2 makes every ordered comparison and == false and != true. The -0 in lane 3
    // equals +0.
    const FloatQuad a = {1.0f, 2.0f, quietNaN, -0.0f};
    const FloatQuad b = {2.0f, 2.0f, 1.0f, 0.0f};
    const struct
    {
        const char* name;
        MaskQuad mask;
        int32_t expected[4];
    } cases[] = {
        {"<", a < b, {-1, 0, 0, 0}},
        {"<=", a <= b, {-1, -1, 0, -1}},
        {">", a > b, {0, 0, 0, 0}},
        {">=", a >= b, {0, -1, 0, -1}},
        {"==", a == b, {0, -1, 0, -1}},
        {"!=", a != b, {-1, 0, -1, 0}},
        {"< scalar", a < 1.5f, {-1, 0, 0, -1}},
        {"scalar <", 1.5f < a, {0, -1, 0, 0}},
        {"int ==", MaskQuad{1, 2, 3, 4} == MaskQuad{1, 0, 3, 0}, {-1, 0, -1, 0}},
        {"int !=", MaskQuad{1, 2, 3, 4} != 3, {-1, -1, 0, -1}},
    };
    for (const auto& c : cases)
        expectLanes (c.mask, c.expected, c.name);

    // laneBits packs one bit per lane, with lane 0 lowest: a >= b holds in lanes 1 and 3, which
    // gives 0xA.
    EXPECT_EQ (laneBits (a < b), 0x1);
    EXPECT_EQ (laneBits (a >= b), 0xA);
    EXPECT_EQ (laneBits (MaskQuad{0, -1, -1, -1}), 0xE);

    // A double comparison gives a BitsPair with all 64 bits set in its true lanes.
    const BitsPair high = DoublePair{1.0, 3.0} > DoublePair{2.0, 2.0};
    EXPECT_EQ (high[0], 0u);
    EXPECT_EQ (high[1], ~uint64_t{0});
}

TEST (LaneTypes, SelectMinAndMaxTakeTheLanesTheMaskOrOrderSays)
{
    const FloatQuad a = {1.0f, -2.0f, quietNaN, 5.0f};
    const FloatQuad b = {3.0f, -4.0f, 0.5f, quietNaN};
    // Lanes whose mask is -1 take a; lanes whose mask is 0 take b.
    expectLanes (selectQuad (MaskQuad{-1, 0, 0, -1}, a, b), {1.0f, -4.0f, 0.5f, 5.0f}, "select");
    // a < b ? a : b and a > b ? a : b: the second operand where either is NaN.
    expectLanes (minLanes (a, b), {1.0f, -4.0f, 0.5f, quietNaN}, "min");
    expectLanes (maxLanes (a, b), {3.0f, -2.0f, 0.5f, quietNaN}, "max");
    // The pairs follow the same rule: the NaN in the second operand's lane 0 is returned, and 10 <
    // 11 keeps 10.
    const DoublePair low = minLanes (DoublePair{10.0, 10.0}, DoublePair{std::nan (""), 11.0});
    EXPECT_TRUE (std::isnan (low[0]));
    EXPECT_EQ (low[1], 10.0);
    // A set pair lane takes the first operand. Lane 1 gives 2.0 from the first pair, and lane 0
    // gives 3.0 from the second.
    const DoublePair chosen = selectPair (BitsPair{0u, ~uint64_t{0}}, DoublePair{1.0, 2.0}, DoublePair{3.0, 4.0});
    EXPECT_EQ (chosen[0], 3.0);
    EXPECT_EQ (chosen[1], 2.0);
}

TEST (LaneTypes, ShufflesPutEachLaneWhereTheirNamesSay)
{
    const FloatQuad a = {0.0f, 1.0f, 2.0f, 3.0f};
    const FloatQuad b = {10.0f, 11.0f, 12.0f, 13.0f};
    // The template arguments name the source lane for each result lane in order, so <2, 3, 0, 1>
    // swaps the halves.
    expectLanes (shuffled<2, 3, 0, 1> (a), {2.0f, 3.0f, 0.0f, 1.0f}, "shuffled 2 3 0 1");
    expectLanes (shuffled<1, 0, 3, 2> (a), {1.0f, 0.0f, 3.0f, 2.0f}, "shuffled 1 0 3 2");
    expectLanes (shuffled<0, 2, 0, 2> (a), {0.0f, 2.0f, 0.0f, 2.0f}, "shuffled 0 2 0 2");
    expectLanes (shuffled<3, 3, 1, 0> (a), {3.0f, 3.0f, 1.0f, 0.0f}, "shuffled 3 3 1 0");
    // The interleaves alternate a's and b's lanes from the low or high half; the halves forms
    // place a's half before b's.
    expectLanes (interleavedLow (a, b), {0.0f, 10.0f, 1.0f, 11.0f}, "interleavedLow");
    expectLanes (interleavedHigh (a, b), {2.0f, 12.0f, 3.0f, 13.0f}, "interleavedHigh");
    expectLanes (lowHalves (a, b), {0.0f, 1.0f, 10.0f, 11.0f}, "lowHalves");
    expectLanes (highHalves (a, b), {2.0f, 3.0f, 12.0f, 13.0f}, "highHalves");
}

TEST (LaneTypes, ConversionsRoundAsTheScalarConversionsDo)
{
    // Truncation toward zero, as a cast; exact integers back.
    expectLanes (truncatedToInts (FloatQuad{2.99f, -2.99f, -0.5f, 16777216.0f}), {2, -2, 0, 16777216}, "truncated");
    // 16777217 has no exact float and rounds to even, giving 16777216; INT32_MIN converts exactly.
    expectLanes (toFloats (MaskQuad{-7, 0, 16777217, INT32_MIN}), {-7.0f, 0.0f, 16777216.0f, -2147483648.0f},
                 "to floats");

    // lowLanes widens lanes 0 and 1 and highLanes widens lanes 2 and 3, each to the same double a
    // static_cast gives, 3e38 included.
    const FloatQuad q = {0.1f, -0.2f, 1.0e-30f, 3.0e38f};
    const DoublePair low = lowLanes (q);
    const DoublePair high = highLanes (q);
    EXPECT_EQ (low[0], static_cast<double> (0.1f));
    EXPECT_EQ (low[1], static_cast<double> (-0.2f));
    EXPECT_EQ (high[0], static_cast<double> (1.0e-30f));
    EXPECT_EQ (high[1], static_cast<double> (3.0e38f));

    // Each lane rounded once to float, low pair first; one pair leaves lanes 2 and 3 at 0.
    const DoublePair x = {0.1, 1.0 / 3.0};
    // -1.0e-40 is below the smallest normal float and rounds to a denormal. 1.0e39 is above
    // float's maximum and becomes infinity.
    const DoublePair y = {-1.0e-40, 1.0e39};
    expectLanes (joinLanes (x, y),
                 {static_cast<float> (0.1), static_cast<float> (1.0 / 3.0), static_cast<float> (-1.0e-40),
                  std::numeric_limits<float>::infinity()},
                 "joined");
    expectLanes (joinLanes (y), {static_cast<float> (-1.0e-40), std::numeric_limits<float>::infinity(), 0.0f, 0.0f},
                 "joined alone");

    // Bits as they are, both ways.
    const MaskQuad bits = bitsOf (FloatQuad{-0.0f, 1.0f, 0.0f, quietNaN});
    // The bits of -0 are the sign bit alone.
    EXPECT_EQ (static_cast<uint32_t> (bits[0]), 0x80000000u);
    EXPECT_EQ (bits[1], 0x3F800000);
    // floatsOf reinterprets the lane's bits; it does not convert the integer's value.
    EXPECT_EQ (floatsOf (MaskQuad{0x40490FDB, 0, 0, 0})[0], 3.14159274f);
    EXPECT_EQ (bitsOf (DoublePair{-2.0, 0.5})[0], bitsOfDouble (-2.0));
    EXPECT_EQ (doublesOf (BitsPair{0u, 0x3FF0000000000000u})[1], 1.0);
}

namespace
{
const float infinity = std::numeric_limits<float>::infinity();

// Values at the thresholds the engine compares with, each with the floats one step either side
// (+0 is the one below the smallest denormal), then -0, the infinities, the NaNs and a few more:
// 32, eight quads.
std::vector<float> comparedFloats()
{
    std::vector<float> values;
    // nextafter toward ±infinity gives the neighbours. The step above the float maximum is
    // infinity, which also appears among the extras, so a few pairs occur twice.
    for (const float v : {1.0f, -1.0f, 0.999f, 0.45f, 0.0005f, std::numeric_limits<float>::min(),
                          std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max()})
        for (const float x : {std::nextafter (v, -infinity), v, std::nextafter (v, infinity)})
            values.push_back (x);
    for (const float x : {-0.0f, infinity, -infinity, quietNaN, -quietNaN, -std::numeric_limits<float>::denorm_min(),
                          -std::numeric_limits<float>::max(), 0.5f})
        values.push_back (x);
    return values;
}

// 6 values with their neighbours and 6 extras make 24 entries. Pairs are checked two lanes at a
// time, so this count need not fill quads.
std::vector<double> comparedDoubles()
{
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> values;
    for (const double v : {1.0, -1.0, 0.5, std::numeric_limits<double>::min(),
                           std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max()})
        for (const double x : {std::nextafter (v, -inf), v, std::nextafter (v, inf)})
            values.push_back (x);
    for (const double x : {0.0, -0.0, inf, -inf, std::nan (""), -std::nan ("")})
        values.push_back (x);
    return values;
}

// Every lane of one operation checked against its scalar form; the first few that differ are shown.
class LaneReport
{
public:
    // The report is made through EXPECT_EQ in the destructor, so a LaneReport must live inside a
    // test body, and it reports where its scope ends.
    explicit LaneReport (std::string name) : what (std::move (name)) {}

    // describe is a callable run only for the first four mismatches, so no text is built for
    // matching lanes. Every call still counts toward checked, which the message reports alongside
    // the count of wrong lanes.
    template <typename Describe>
    void check (bool same, Describe&& describe)
    {
        ++checked;
        if (same)
            return;
        if (++wrong <= 4)
            examples << "\n    " << describe();
    }

    ~LaneReport()
    {
        EXPECT_EQ (wrong, 0) << what << ": " << wrong << " of " << checked << " lanes differ from the scalar form, as"
                             << examples.str();
    }

private:
    std::string what;
    int checked = 0;
    int wrong = 0;
    std::ostringstream examples;
};

// One operator in its scalar form and three lane forms. == and != have no mixed forms; their null
// pointers make the test skip those.
struct FloatComparison
{
    const char* name;
    bool (*scalar) (float, float);
    MaskQuad (*quads) (FloatQuad, FloatQuad);
    MaskQuad (*quadScalar) (FloatQuad, float); // null where the lane types have no such form
    MaskQuad (*scalarQuad) (float, FloatQuad);
};

// Captureless lambdas convert to the plain function pointers that the fields hold.
const FloatComparison floatComparisons[] = {
    {"<", [] (float a, float b) { return a < b; }, [] (FloatQuad a, FloatQuad b) { return a < b; },
     [] (FloatQuad a, float b) { return a < b; }, [] (float a, FloatQuad b) { return a < b; }},
    {"<=", [] (float a, float b) { return a <= b; }, [] (FloatQuad a, FloatQuad b) { return a <= b; },
     [] (FloatQuad a, float b) { return a <= b; }, [] (float a, FloatQuad b) { return a <= b; }},
    {">", [] (float a, float b) { return a > b; }, [] (FloatQuad a, FloatQuad b) { return a > b; },
     [] (FloatQuad a, float b) { return a > b; }, [] (float a, FloatQuad b) { return a > b; }},
    {">=", [] (float a, float b) { return a >= b; }, [] (FloatQuad a, FloatQuad b) { return a >= b; },
     [] (FloatQuad a, float b) { return a >= b; }, [] (float a, FloatQuad b) { return a >= b; }},
    {"==", [] (float a, float b) { return a == b; }, [] (FloatQuad a, FloatQuad b) { return a == b; }, nullptr,
     nullptr},
    {"!=", [] (float a, float b) { return a != b; }, [] (FloatQuad a, FloatQuad b) { return a != b; }, nullptr,
     nullptr},
};

std::string text (float x)
{
    std::ostringstream s;
    // Nine significant digits print any float so that it reads back as the same value.
    s.precision (9);
    s << x;
    return s.str();
}

std::string lanePair (const char* op, float a, float b) { return text (a) + " " + op + " " + text (b); }

std::string lanesOf (const float (&a)[4])
{
    return "{" + text (a[0]) + ", " + text (a[1]) + ", " + text (a[2]) + ", " + text (a[3]) + "}";
}

// One comparison's mask against the scalar operator on lanes (a[l], b[l]), and what selectQuad makes of
// the mask with those operands.
void checkMask (LaneReport& masks,
                LaneReport& selects,
                const FloatComparison& c,
                MaskQuad mask,
                const float (&a)[4],
                const float (&b)[4],
                FloatQuad chosen)
{
    // bits gathers the scalar results as laneBits should pack them, with lane l setting bit l. For
    // example, true in lanes 0 and 2 gives 0x5.
    int bits = 0;
    for (int l = 0; l < 4; ++l)
    {
        const bool scalar = c.scalar (a[l], b[l]);
        bits |= scalar ? 1 << l : 0;
        // A true comparison must give an all-ones lane (-1) and a false one 0, never any other
        // value.
        masks.check (
            mask[l] == (scalar ? -1 : 0),
            [&] { return lanePair (c.name, a[l], b[l]) + (mask[l] != 0 ? " in the lanes" : " not in the lanes"); });
        // The select is checked to the bit against the scalar cond ? a : b, so with NaN or signed
        // zeros the operand that was taken shows.
        selects.check (bitsOfFloat (chosen[l]) == bitsOfFloat (scalar ? a[l] : b[l]),
                       [&] { return "select on " + lanePair (c.name, a[l], b[l]); });
    }
    masks.check (laneBits (mask) == bits,
                 [&] { return "laneBits of " + lanesOf (a) + " " + c.name + " " + lanesOf (b); });
}
} // namespace

TEST (LaneTypes, EveryComparisonMinMaxAndSelectIsTheScalarFormLaneByLane)
{
    // Every pair of the values below, four pairs to a quad: equal lanes, lanes one float step apart,
    // both zeros, the infinities and NaN, against the scalar operator, a < b ? a : b and
    // a > b ? a : b, compared to the bit.
    const std::vector<float> values = comparedFloats();
    // With n = 32 there are 1024 pairs in 256 quads; the multiple of four also keeps the k + 3
    // reads below in range.
    ASSERT_EQ (values.size() % 4, 0u);
    struct Lanes
    {
        float a[4], b[4];
    };
    // Each (a, b) once, both sides changing from lane to lane.
    const size_t n = values.size();
    std::vector<Lanes> lanes (n * n / 4);
    // Pair i takes a = values[i % n] and b = values[(i / n + i) % n], which is values[(i % n + i /
    // n) % n]. Within each run of n pairs, b runs a fixed offset i / n ahead of a, and over the n
    // runs every offset, and so every (a, b), occurs once. With n = 32, i = 33 pairs values[1]
    // with values[2].
    for (size_t i = 0; i < n * n; ++i)
    {
        lanes[i / 4].a[i % 4] = values[i % n];
        lanes[i / 4].b[i % 4] = values[(i / n + i) % n];
    }
    const auto quadOf = [] (const float (&x)[4]) { return FloatQuad{x[0], x[1], x[2], x[3]}; };

    for (const auto& c : floatComparisons)
    {
        const std::string name = c.name;
        // The reports are made per comparison, so each reports at the end of its loop iteration
        // under that operator's name.
        LaneReport quads ("quad " + name + " quad"), quadSelects ("selectQuad of quad " + name + " quad");
        LaneReport quadScalar ("quad " + name + " scalar"),
            quadScalarSelects ("selectQuad of quad " + name + " scalar");
        LaneReport scalarQuad ("scalar " + name + " quad"),
            scalarQuadSelects ("selectQuad of scalar " + name + " quad");
        for (const auto& q : lanes)
        {
            const FloatQuad qa = quadOf (q.a);
            const FloatQuad qb = quadOf (q.b);
            const MaskQuad m = c.quads (qa, qb);
            checkMask (quads, quadSelects, c, m, q.a, q.b, selectQuad (m, qa, qb));
        }
        if (c.quadScalar == nullptr)
            continue;
        for (const float s : values)
        {
            // s repeated in four lanes lets checkMask treat the scalar side as a quad.
            const float same[4] = {s, s, s, s};
            for (size_t k = 0; k < n; k += 4)
            {
                const float x[4] = {values[k], values[k + 1], values[k + 2], values[k + 3]};
                const FloatQuad qx = quadOf (x);
                const MaskQuad right = c.quadScalar (qx, s);
                // For quad op scalar the splatted s is the select's second operand, and for scalar
                // op quad it is the first. In both orders, chosen must match the scalar cond ? a :
                // b.
                checkMask (quadScalar, quadScalarSelects, c, right, x, same, selectQuad (right, qx, splatQuad (s)));
                const MaskQuad left = c.scalarQuad (s, qx);
                checkMask (scalarQuad, scalarQuadSelects, c, left, same, x, selectQuad (left, splatQuad (s), qx));
            }
        }
    }

    {
        // -0 and +0 compare equal, so min and max of -0 and +0 must return the +0, the second
        // operand, to the bit.
        LaneReport mins ("minLanes"), maxes ("maxLanes");
        for (const auto& q : lanes)
        {
            const FloatQuad low = minLanes (quadOf (q.a), quadOf (q.b));
            const FloatQuad high = maxLanes (quadOf (q.a), quadOf (q.b));
            for (int l = 0; l < 4; ++l)
            {
                const float a = q.a[l];
                const float b = q.b[l];
                mins.check (bitsOfFloat (low[l]) == bitsOfFloat (a < b ? a : b),
                            [&] { return "min of " + text (a) + ", " + text (b) + " gave " + text (low[l]); });
                maxes.check (bitsOfFloat (high[l]) == bitsOfFloat (a > b ? a : b),
                             [&] { return "max of " + text (a) + ", " + text (b) + " gave " + text (high[l]); });
            }
        }
    }

    // Pairs: >, the select of its mask and minLanes; every pair of values in the low lane, neighbours
    // in the table in the high one.
    {
        const std::vector<double> doubles = comparedDoubles();
        LaneReport greater ("pair > pair"), selects ("selectPair of pair > pair"), mins ("minLanes of pairs");
        // Lane 0 runs every value against every entry. Lane 1 compares each entry with the next
        // one; at the last k it wraps round to compare the last entry with the first.
        for (const double x0 : doubles)
            for (size_t k = 0; k < doubles.size(); ++k)
            {
                const double a[2] = {x0, doubles[k]};
                const double b[2] = {doubles[k], doubles[(k + 1) % doubles.size()]};
                const DoublePair pa = {a[0], a[1]};
                const DoublePair pb = {b[0], b[1]};
                const BitsPair mask = pa > pb;
                const DoublePair chosen = selectPair (mask, pa, pb);
                const DoublePair low = minLanes (pa, pb);
                for (int l = 0; l < 2; ++l)
                {
                    auto both = [&] (const char* op)
                    {
                        std::ostringstream s;
                        // Seventeen significant digits print any double so that it reads back as
                        // the same value.
                        s.precision (17);
                        s << a[l] << " " << op << " " << b[l] << " in lane " << l;
                        return s.str();
                    };
                    const bool scalar = a[l] > b[l];
                    // A true double lane must have all 64 bits set.
                    greater.check (mask[l] == (scalar ? ~uint64_t{0} : 0u), [&] { return both (">"); });
                    selects.check (bitsOfDouble (chosen[l]) == bitsOfDouble (scalar ? a[l] : b[l]),
                                   [&] { return both ("select >"); });
                    mins.check (bitsOfDouble (low[l]) == bitsOfDouble (a[l] < b[l] ? a[l] : b[l]),
                                [&] { return both ("min"); });
                }
            }
    }

    // Integer lanes: == and != against each other and != against a scalar, at the ends of the range.
    {
        // The ends of the int32 range and the values around zero, each against each: 81 pairs.
        const int32_t ints[] = {INT32_MIN, INT32_MIN + 1, -2, -1, 0, 1, 2, INT32_MAX - 1, INT32_MAX};
        LaneReport equal ("int quad == quad"), unequal ("int quad != quad"), unequalScalar ("int quad != scalar");
        for (const int32_t s : ints)
            for (const int32_t x : ints)
            {
                // Even lanes hold x and odd lanes hold s, so when x differs from s each quad mixes
                // unequal and equal lanes.
                const MaskQuad q = {x, s, x, s};
                const MaskQuad other = MaskQuad::splat (s);
                for (int l = 0; l < 4; ++l)
                {
                    const int32_t lane = l % 2 == 0 ? x : s;
                    const auto describe = [&] { return std::to_string (lane) + " against " + std::to_string (s); };
                    equal.check ((q == other)[l] == (lane == s ? -1 : 0), describe);
                    unequal.check ((q != other)[l] == (lane != s ? -1 : 0), describe);
                    // The scalar form of != is checked on the same lanes as the splat form.
                    unequalScalar.check ((q != s)[l] == (lane != s ? -1 : 0), describe);
                }
            }
    }
}
