/*
 * Checks how the effect randomiser turns a generator state into an effect character record.
 * rollCharacter first draws a generic record, then a per-character recipe overwrites some fields
 * with its own draws; rollGatePattern picks or builds a 16-step gate pattern. The tests replay the
 * expected draw order with rangeOf, expRangeOf and replayGenericRoll, and compare both the record
 * and the generator state left behind, so a change in the number or order of draws shows.
 * findState searches for states whose next draws steer rollGatePattern into a chosen branch.
 */
#include "processor/randomizer/EffectCharacters.h"

#include "processor/FxTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <set>

using namespace morvane;
using namespace morvane::test;

namespace
{
// Indexes into the character table, passed to rollCharacter by the recipe checks below.
constexpr int frozen = 8;
constexpr int glitch = 9;
constexpr int dyingMachine = 10;

// Maps a draw u from lo toward hi after raising it to curve; a curve above 1 favours the low end.
// With lo 0, hi 0.75, u 0.5 and curve 1, it gives 0.375.
float rangeOf (float u, float lo, float hi, float curve = 1.0f) { return lo + (hi - lo) * std::pow (u, curve); }
// Spreads u exponentially between lo and hi: 90 to 1200 at u 0.5 gives 90 · √(1200/90) ≈ 328.6.
float expRangeOf (float u, float lo, float hi) { return lo * std::pow (hi / lo, u); }

// Spread-out generator states for property checks.
uint32_t sampleState (int i) { return Xorshift32::seedFrom (static_cast<uint32_t> (i) * 2654435761u + 12345u); }

// The first generator state whose next draws satisfy `wanted`.
std::optional<uint32_t> findState (int draws, const std::function<bool (const std::vector<float>&)>& wanted)
{
    // Candidates are tried in sampleState order up to two million; nullopt makes the caller's
    // ASSERT fail instead of searching forever.
    for (int i = 0; i < 2000000; ++i)
    {
        const auto state = sampleState (i);
        if (wanted (drawsFrom (state, draws)))
            return state;
    }
    return std::nullopt;
}

// The generic roll replayed draw by draw, and the generator state where it ends.
struct GenericReplay
{
    FxCharacter values;
    // The generator state after the generic roll, where each recipe's own draws begin.
    uint32_t end;
};

GenericReplay replayGenericRoll (uint32_t state)
{
    Xorshift32 rng;
    rng.state = state;
    const auto u = [&rng] { return rng.nextFloat(); };

    FxCharacter v;
    v.wrell = rangeOf (u(), 0.0f, 0.75f);
    v.morvane = u() < 0.45f ? rangeOf (u(), 0.05f, 0.4f, 1.4f) : 0.0f;
    v.ringMix = u() < 0.35f ? rangeOf (u(), 0.05f, 0.4f) : 0.0f;
    const float d1 = u();
    const float d2 = u();
    // Draws of d1 below 0.55 give 8 to 70 Hz linearly and the rest give 90 to 1200 Hz
    // exponentially, leaving nothing between 70 and 90.
    v.ringFreq = d1 < 0.55f ? 8.0f + 62.0f * d2 : expRangeOf (d2, 90.0f, 1200.0f);
    v.wobble = u() < 0.5f ? rangeOf (u(), 0.05f, 0.6f, 1.3f) : 0.0f;
    v.distType = pickOf (u(), 6);
    v.distDrive = u() < 0.5f ? rangeOf (u(), 0.1f, 0.65f) : 0.0f;
    v.distTone = rangeOf (u(), 0.3f, 0.9f);
    v.distMix = rangeOf (u(), 0.4f, 1.0f);
    v.gateDepth = u() < 0.3f ? rangeOf (u(), 0.4f, 1.0f) : 0.0f;
    v.gateRate = pickOf (u(), 4);
    v.gatePattern = rollGatePattern (rng);
    v.delayMix = u() < 0.55f ? rangeOf (u(), 0.05f, 0.4f) : 0.0f;
    v.delayFeedback = rangeOf (u(), 0.15f, 0.75f);
    v.delayTime = pickOf (u(), 4);
    v.reverbMix = rangeOf (u(), 0.1f, 0.65f);
    v.reverbSize = rangeOf (u(), 0.25f, 1.0f);
    v.cutoff = expRangeOf (u(), 1800.0f, 16000.0f);
    v.resonance = rangeOf (u(), 0.0f, 0.55f, 1.4f);
    v.envAmount = rangeOf (u(), 0.0f, 0.7f, 1.3f);
    return {v, rng.state};
}

bool isPattern (const std::string& pattern)
{
    return pattern.size() == 16 &&
           std::all_of (pattern.begin(), pattern.end(), [] (char c) { return c == 'x' || c == '.'; });
}
} // namespace

TEST (EffectCharacters, NamesAndPatternTable)
{
    EXPECT_STREQ (fxCharacterNames[0], "CAVERNOUS");
    EXPECT_STREQ (fxCharacterNames[7], "RADIO FROM HELL");
    EXPECT_STREQ (fxCharacterNames[10], "DYING MACHINE");
    // Eleven distinct names, one for each character index from 0 to 10.
    EXPECT_EQ (std::set<std::string> (fxCharacterNames.begin(), fxCharacterNames.end()).size(), 11u);

    const auto& table = gatePatterns();
    ASSERT_EQ (table.size(), 16u);
    // Comparing addresses checks that gatePatterns returns the same table object on every call.
    EXPECT_EQ (&table, &gatePatterns());
    EXPECT_STREQ (table[0], "x...x...x...x...");
    EXPECT_STREQ (table[15], "xx..xx..x.x.x.x.");
    for (const char* pattern : table)
        EXPECT_TRUE (isPattern (pattern)) << pattern;
}

// Rolling twice from one state must give equal records and leave both generators at the same
// state, for every character.
TEST (EffectCharacters, SameStateGivesSameRecordAndSameStreamPosition)
{
    for (int character = 0; character < numFxCharacters; ++character)
        for (int i = 0; i < 50; ++i)
        {
            Xorshift32 a, b;
            a.state = b.state = sampleState (i);
            const auto first = rollCharacter (a, character);
            const auto second = rollCharacter (b, character);
            expectSameCharacter (first, second);
            EXPECT_EQ (a.state, b.state);
            EXPECT_TRUE (isPattern (first.gatePattern));
        }
}

TEST (EffectCharacters, GenericRollTakesItsDrawsInOrder)
{
    // PULSING overwrites only the gate depth and rate, the delay mix and the delay time.
    for (int i = 0; i < 300; ++i)
    {
        const auto state = sampleState (i);
        const auto expected = replayGenericRoll (state).values;

        Xorshift32 rng;
        rng.state = state;
        // A draw taken out of order shifts every later field, so the first mismatching field
        // points near where the order changed.
        const auto v = rollCharacter (rng, 2);
        EXPECT_FLOAT_EQ (v.wrell, expected.wrell);
        EXPECT_FLOAT_EQ (v.morvane, expected.morvane);
        EXPECT_FLOAT_EQ (v.ringMix, expected.ringMix);
        EXPECT_FLOAT_EQ (v.ringFreq, expected.ringFreq);
        EXPECT_FLOAT_EQ (v.wobble, expected.wobble);
        EXPECT_EQ (v.distType, expected.distType);
        EXPECT_FLOAT_EQ (v.distDrive, expected.distDrive);
        EXPECT_FLOAT_EQ (v.distTone, expected.distTone);
        EXPECT_FLOAT_EQ (v.distMix, expected.distMix);
        EXPECT_EQ (v.gatePattern, expected.gatePattern);
        EXPECT_FLOAT_EQ (v.delayFeedback, expected.delayFeedback);
        EXPECT_FLOAT_EQ (v.reverbMix, expected.reverbMix);
        EXPECT_FLOAT_EQ (v.reverbSize, expected.reverbSize);
        EXPECT_FLOAT_EQ (v.cutoff, expected.cutoff);
        EXPECT_FLOAT_EQ (v.resonance, expected.resonance);
        EXPECT_FLOAT_EQ (v.envAmount, expected.envAmount);
    }
}

TEST (EffectCharacters, EachRecipeStartsAfterTheGenericRollAndTakesItsDraws)
{
    // Per character: the field drawn first, the field drawn last, and the number of draws
    // (GLITCH rolls a second gate pattern after its first two draws, not counted).
    using Field = std::function<float (const FxCharacter&)>;
    using Shape = std::function<float (float)>;
    // The first field and its shape map the first draw after the generic roll; the last field and
    // its shape map the draw that produced the final state.
    struct Case
    {
        int character;
        int draws;
        Field firstField;
        Shape fromFirstDraw;
        Field lastField;
        Shape fromLastDraw;
    };
    const auto range = [] (float lo, float hi) { return Shape ([=] (float u) { return rangeOf (u, lo, hi); }); };
    const auto expRange = [] (float lo, float hi) { return Shape ([=] (float u) { return expRangeOf (u, lo, hi); }); };
    // pickOf (u, 3) selects one of the three listed values, so a distType recipe lists its
    // possible types in pick order.
    const auto choice = [] (std::array<float, 3> c)
    { return Shape ([=] (float u) { return c[static_cast<size_t> (pickOf (u, 3))]; }); };
    const Field reverbMix = [] (const FxCharacter& v) { return v.reverbMix; };
    const Field distType = [] (const FxCharacter& v) { return static_cast<float> (v.distType); };
    const Field cutoff = [] (const FxCharacter& v) { return v.cutoff; };
    const Field gateDepth = [] (const FxCharacter& v) { return v.gateDepth; };
    const Field wobble = [] (const FxCharacter& v) { return v.wobble; };

    // For example, character 0 takes 3 draws after the generic roll, with reverb mix from the
    // first in 0.45 to 0.65 and delay mix from the last in 0.05 to 0.3.
    const Case cases[] = {
        {0, 3, reverbMix, range (0.45f, 0.65f), [] (const FxCharacter& v) { return v.delayMix; }, range (0.05f, 0.3f)},
        {1, 5, distType, choice ({4, 5, 2}), cutoff, expRange (3000.0f, 9000.0f)},
        {2, 4, gateDepth, range (0.7f, 1.0f), [] (const FxCharacter& v) { return static_cast<float> (v.delayTime); },
         [] (float u) { return u < 0.5f ? 1.0f : 3.0f; }},
        {3, 4, wobble, range (0.45f, 0.95f), [] (const FxCharacter& v) { return v.wrell; }, range (0.4f, 0.85f)},
        {4, 5, distType, choice ({2, 0, 3}), reverbMix, range (0.1f, 0.3f)},
        {5, 7, [] (const FxCharacter& v) { return v.delayMix; }, range (0.25f, 0.45f),
         [] (const FxCharacter& v) { return v.ringFreq; }, expRange (150.0f, 800.0f)},
        {6, 5, cutoff, expRange (500.0f, 1500.0f), reverbMix, range (0.3f, 0.55f)},
        {7, 8, distType, choice ({4, 0, 5}), reverbMix, range (0.05f, 0.25f)},
        {8, 4, reverbMix, range (0.45f, 0.62f), cutoff, expRange (7000.0f, 16000.0f)},
        {9, 5, gateDepth, range (0.8f, 1.0f), [] (const FxCharacter& v) { return v.delayFeedback; },
         range (0.3f, 0.6f)},
        {10, 5, wobble, range (0.6f, 1.0f), [] (const FxCharacter& v) { return v.morvane; }, range (0.1f, 0.35f)},
    };

    for (const auto& c : cases)
        for (int i = 0; i < 100; ++i)
        {
            const auto state = sampleState (i);
            const auto genericEnd = replayGenericRoll (state).end;

            // For the other characters the roll ends exactly c.draws past the generic end. glitch
            // takes two draws, then a whole rollGatePattern, then the remaining ones: 2, the
            // pattern, then 3 for its 5.
            auto expectedEnd = stateAfter (genericEnd, c.draws);
            if (c.character == glitch)
            {
                Xorshift32 pattern;
                pattern.state = stateAfter (genericEnd, 2);
                rollGatePattern (pattern);
                expectedEnd = stateAfter (pattern.state, c.draws - 2);
            }

            Xorshift32 rng;
            rng.state = state;
            const auto v = rollCharacter (rng, c.character);
            const auto name = fxCharacterNames[static_cast<size_t> (c.character)];
            EXPECT_EQ (rng.state, expectedEnd) << name << " at sample " << i;
            EXPECT_FLOAT_EQ (c.firstField (v), c.fromFirstDraw (drawsFrom (genericEnd, 1)[0])) << name;
            // lastDraw is given the final state, so the last field must come from the draw that
            // produced that state.
            EXPECT_FLOAT_EQ (c.lastField (v), c.fromLastDraw (lastDraw (rng.state))) << name;
        }
}

TEST (EffectCharacters, IndexesOutsideTheTableRollDyingMachine)
{
    // Indexes past the end and negative ones alike fall back to index 10's recipe, taking the same
    // draws.
    for (const int character : {11, 42, -1, -7})
        for (int i = 0; i < 20; ++i)
        {
            Xorshift32 a, b;
            a.state = b.state = sampleState (i);
            expectSameCharacter (rollCharacter (a, character), rollCharacter (b, dyingMachine));
            EXPECT_EQ (a.state, b.state);
        }
}

TEST (EffectCharacters, RecipesHoldTheirFixedValuesAndRanges)
{
    // One generator is shared across the rolls of each pass, so each recipe starts wherever the
    // previous one stopped; only fixed values and bounds are checked, not exact draws.
    for (int i = 0; i < 500; ++i)
    {
        Xorshift32 rng;
        rng.state = sampleState (i);
        const auto f = rollCharacter (rng, frozen);
        EXPECT_EQ (f.reverbSize, 1.0f);
        EXPECT_EQ (f.delayTime, 0);
        EXPECT_EQ (f.wobble, 0.0f);
        EXPECT_EQ (f.gateDepth, 0.0f);
        EXPECT_EQ (f.distDrive, 0.0f);
        EXPECT_EQ (f.morvane, 0.0f);
        EXPECT_EQ (f.envAmount, 0.0f);
        EXPECT_GE (f.cutoff, 7000.0f);
        EXPECT_LE (f.cutoff, 16000.0f);

        const auto g = rollCharacter (rng, glitch);
        EXPECT_EQ (g.distType, 4);
        EXPECT_EQ (g.delayTime, 3);
        EXPECT_TRUE (g.gateRate == 2 || g.gateRate == 3);
        EXPECT_GE (g.gateDepth, 0.8f);

        const auto d = rollCharacter (rng, dyingMachine);
        EXPECT_EQ (d.distType, 5);
        EXPECT_GE (d.ringFreq, 5.0f);
        EXPECT_LE (d.ringFreq, 18.0f);

        const auto corroded = rollCharacter (rng, 1);
        EXPECT_TRUE (corroded.distType == 4 || corroded.distType == 5 || corroded.distType == 2);
        const auto shredded = rollCharacter (rng, 4);
        EXPECT_TRUE (shredded.distType == 2 || shredded.distType == 0 || shredded.distType == 3);
        EXPECT_EQ (shredded.delayMix, 0.0f);
    }
}

TEST (EffectCharacters, GenericRingFrequencySkipsTheGapBetweenBands)
{
    int low = 0, high = 0;
    for (int i = 0; i < 2000; ++i)
    {
        Xorshift32 rng;
        rng.state = sampleState (i);
        const float f = rollCharacter (rng, 2).ringFreq; // PULSING keeps the generic value
        // A value between 70 and 90 would mean the two generic ring-frequency bands reach into the
        // gap.
        EXPECT_TRUE ((f >= 8.0f && f <= 70.0f) || (f >= 90.0f && f <= 1200.0f)) << f;
        (f <= 70.0f ? low : high)++;
    }
    // Both bands must be hit in 2000 rolls, so neither side of the 0.55 split goes unused.
    EXPECT_GT (low, 0);
    EXPECT_GT (high, 0);
}

// The draw layout these tests rely on is as follows. A u[0] below 0.75 takes a table pattern by
// pickOf (u[1], 16). A u[2] below 0.5 adds flips, whose number comes from pickOf (u[3], 3);
// otherwise u[3] is the shift test. A shift test below 0.3 rotates by pickOf of the next draw over
// 16. With no flips and no shift that is four draws.
TEST (GatePatternRoll, TablePatternWithoutChangesTakesFourDraws)
{
    const auto state = findState (4, [] (const auto& u) { return u[0] < 0.75f && u[2] >= 0.5f && u[3] >= 0.3f; });
    ASSERT_TRUE (state.has_value());
    const auto u = drawsFrom (*state, 4);

    Xorshift32 rng;
    rng.state = *state;
    EXPECT_EQ (rollGatePattern (rng), gatePatterns()[static_cast<size_t> (pickOf (u[1], 16))]);
    EXPECT_EQ (rng.state, stateAfter (*state, 4));
}

TEST (GatePatternRoll, ThreeFlipsOnOnePositionToggleItOnce)
{
    // A pickOf (u[3], 3) of 2 gives three flips, at u[4], u[5] and u[6], all on position p; three
    // toggles leave it changed once, and u[7] skips the shift, for eight draws in all.
    const auto state = findState (8,
                                  [] (const auto& u)
                                  {
                                      const int p = pickOf (u[4], 16);
                                      return u[0] < 0.75f && u[2] < 0.5f && pickOf (u[3], 3) == 2 &&
                                             pickOf (u[5], 16) == p && pickOf (u[6], 16) == p && u[7] >= 0.3f;
                                  });
    ASSERT_TRUE (state.has_value());
    const auto u = drawsFrom (*state, 8);

    std::string expected = gatePatterns()[static_cast<size_t> (pickOf (u[1], 16))];
    auto& step = expected[static_cast<size_t> (pickOf (u[4], 16))];
    step = step == 'x' ? '.' : 'x';

    Xorshift32 rng;
    rng.state = *state;
    EXPECT_EQ (rollGatePattern (rng), expected);
    EXPECT_EQ (rng.state, stateAfter (*state, 8));
}

TEST (GatePatternRoll, ShiftRotatesLeft)
{
    const auto state = findState (5, [] (const auto& u)
                                  { return u[0] < 0.75f && u[2] >= 0.5f && u[3] < 0.3f && pickOf (u[4], 16) == 3; });
    ASSERT_TRUE (state.has_value());
    const auto u = drawsFrom (*state, 5);

    const std::string base = gatePatterns()[static_cast<size_t> (pickOf (u[1], 16))];
    Xorshift32 rng;
    rng.state = *state;
    // A left rotation by 3 starts the result at step 3 of the table pattern and moves its first
    // three steps to the end.
    EXPECT_EQ (rollGatePattern (rng), base.substr (3) + base.substr (0, 3));
    EXPECT_EQ (rng.state, stateAfter (*state, 5));
}

TEST (GatePatternRoll, RandomPatternDrawsDensityThenEveryStep)
{
    // A u[0] at or above 0.75 builds a random pattern. The density u[1] · 0.45 + 0.3 lies between
    // 0.3 and 0.75; u[1] = 0.5 gives 0.525. Then one draw per step follows, with 'x' where the
    // density exceeds it, for 18 draws in total.
    const auto state = findState (1, [] (const auto& u) { return u[0] >= 0.75f; });
    ASSERT_TRUE (state.has_value());
    const auto u = drawsFrom (*state, 18);

    std::string expected;
    for (size_t i = 0; i < 16; ++i)
        expected += u[1] * 0.45f + 0.3f > u[2 + i] ? 'x' : '.';

    Xorshift32 rng;
    rng.state = *state;
    EXPECT_EQ (rollGatePattern (rng), expected);
    EXPECT_EQ (rng.state, stateAfter (*state, 18));
}
