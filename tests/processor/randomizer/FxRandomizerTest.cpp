/*
 * Tests the effect randomizer. They cover seeding and draw order in buildFxRandomization, first
 * picks that avoid the previous character, blend names and accents, and gate-pattern balancing.
 * They also cover the limits applyFxLimits puts on an FxCharacter, the output clamps in
 * fxParameterValues and blendCharacters. Several tests replay the generator by hand with
 * seedState, drawsFrom, stateAfter and pickOf, so they depend on the exact order in which the
 * randomizer takes its draws: one draw more or less shifts every later value. Limit tests start
 * from neutral(), so only the fields each case sets can cross a threshold.
 */
#include "processor/randomizer/FxRandomizer.h"

#include "processor/FxTestSupport.h"
#include "processor/MorvaneProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace morvane;
using namespace morvane::test;

namespace
{
// Character index handed to rollCharacter in the FROZEN tests; the whole-roll part of that test
// matches on the name instead.
constexpr int frozen = 8;

// Reproduces the seed mixing these tests expect buildFxRandomization to use, so draws replayed
// from this state line up one to one with the roll's own draws.
uint32_t seedState (uint32_t seed) { return Xorshift32::seedFrom (seed * 0x9E3779B1u + 0x5EEDu); }

// Only 'x' counts as on; '.' or any other character counts as off.
int countOn (const std::string& pattern) { return static_cast<int> (std::count (pattern.begin(), pattern.end(), 'x')); }

// The 19 named ids followed by gate0 to gate15, 35 in all, in the order every roll's values must
// follow.
std::vector<std::string> expectedIds()
{
    std::vector<std::string> ids{"wrell",      "morvane",   "ringMix",       "ringFreq",  "wobble",
                                 "distType",   "distDrive", "distTone",      "distMix",   "gateDepth",
                                 "gateRate",   "delayMix",  "delayFeedback", "delayTime", "reverbMix",
                                 "reverbSize", "cutoff",    "resonance",     "envAmount"};
    for (int i = 0; i < 16; ++i)
        ids.push_back ("gate" + std::to_string (i));
    return ids;
}

// Linear search by id; a missing id records a non-fatal failure and yields 0, so the calling test
// keeps running and reports every gap.
float valueOf (const FxRandomization& roll, const std::string& id)
{
    for (const auto& [key, value] : roll.values)
        if (key == id)
            return value;
    ADD_FAILURE() << "no value for " << id;
    return 0.0f;
}

// A step counts as on when its sent value is above 0.5, so both 1 and any stray value over a half
// count.
int gateStepsOn (const FxRandomization& roll)
{
    int on = 0;
    for (int i = 0; i < 16; ++i)
        on += valueOf (roll, "gate" + std::to_string (i)) > 0.5f ? 1 : 0;
    return on;
}

// A neutral starting point that no limit touches.
FxCharacter neutral()
{
    // Worked tail load for these settings: (0.5 x 0.6 + 0.6) x 0.2 + (0.2 + 1) x 0.1 + 0.2 x 0.7 =
    // 0.44, well under the 0.95 limit. Drive 0.3 is below the half that caps tone and opens the
    // cutoff, and resonance 0.2 is below 0.35. Fields not set here keep FxCharacter's defaults.
    FxCharacter v;
    v.wrell = 0.2f;
    v.morvane = 0.1f;
    v.ringMix = 0.1f;
    v.ringFreq = 50.0f;
    v.wobble = 0.2f;
    v.distType = 0;
    v.distDrive = 0.3f;
    v.distTone = 0.5f;
    v.distMix = 0.5f;
    v.gateDepth = 0.0f;
    v.delayMix = 0.1f;
    v.delayFeedback = 0.2f;
    v.reverbMix = 0.2f;
    v.reverbSize = 0.5f;
    v.cutoff = 1000.0f;
    v.resonance = 0.2f;
    return v;
}
} // namespace

// Every previous value from -1 through the last character, with seeds at both ends of the 32-bit
// range so the seed mixing wraps.
TEST (FxRandomizer, SameSeedAndPreviousGiveIdenticalRecords)
{
    for (uint32_t seed : {0u, 1u, 77u, 123456789u, 0xFFFFFFFFu})
        for (int previous = -1; previous < numFxCharacters; ++previous)
        {
            const auto a = buildFxRandomization (seed, previous);
            const auto b = buildFxRandomization (seed, previous);
            EXPECT_EQ (a.name, b.name);
            EXPECT_EQ (a.characterIndex, b.characterIndex);
            EXPECT_EQ (a.values, b.values);
        }
}

// Five draws are enough: three discarded, one for the pick and one for the move that only a clash
// takes.
TEST (FxRandomizer, FirstPickComesAfterThreeDiscardedDraws)
{
    // With no previous roll the fourth draw picks; a clash with the previous moves it by the fifth.
    for (uint32_t seed = 0; seed < 500; ++seed)
    {
        const auto u = drawsFrom (seedState (seed), 5);
        const int first = pickOf (u[3], 11);
        EXPECT_EQ (buildFxRandomization (seed, -1).characterIndex, first);

        // The offset pickOf(u[4], 10) + 1 lies in 1 to 10, so the moved index never equals first;
        // for example first 10 with offset 1 wraps to 0.
        const int moved = (first + pickOf (u[4], 10) + 1) % 11;
        EXPECT_EQ (buildFxRandomization (seed, first).characterIndex, moved);
    }
}

// Solves for the one seed whose mixed value is zero, to check that the roll still runs and draws
// as if from state 1.
TEST (FxRandomizer, SeedThatMixesToZeroStillRolls)
{
    // seed * 0x9E3779B1 + 0x5EED == 0 (mod 2^32) for this seed; the generator must start from 1.
    uint32_t inverse = 0x9E3779B1u; // Newton's iteration for the inverse modulo 2^32
    // Starting from the odd constant itself gives an inverse correct to 3 bits; each step doubles
    // that, so five steps give at least 32.
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - 0x9E3779B1u * inverse;
    // Multiplying -0x5EED by the inverse makes seed x 0x9E3779B1 equal -0x5EED, so adding 0x5EED
    // gives zero, as the next assert confirms.
    const uint32_t seed = (0u - 0x5EEDu) * inverse;
    ASSERT_EQ (seed * 0x9E3779B1u + 0x5EEDu, 0u);

    const auto u = drawsFrom (1u, 4);
    EXPECT_EQ (buildFxRandomization (seed, -1).characterIndex, pickOf (u[3], 11));
    // The full 35 values are still produced from that state.
    EXPECT_EQ (buildFxRandomization (seed, -1).values.size(), 35u);
}

TEST (FxRandomizer, FirstCharacterNeverRepeatsThePrevious)
{
    // 3000 seeds against every previous index, also checking the pick stays in 0 to
    // numFxCharacters - 1.
    for (uint32_t seed = 0; seed < 3000; ++seed)
        for (int previous = 0; previous < numFxCharacters; ++previous)
        {
            const int index = buildFxRandomization (seed, previous).characterIndex;
            ASSERT_NE (index, previous) << "seed " << seed;
            ASSERT_GE (index, 0);
            ASSERT_LT (index, numFxCharacters);
        }
}

TEST (FxRandomizer, NamesAndBlendShapes)
{
    std::set<int> firsts, seconds;
    int singles = 0, blends = 0;
    for (uint32_t seed = 0; seed < 5000; ++seed)
    {
        // Previous cycles from -1 through 10, so both first rolls and clash moves are covered.
        const auto roll = buildFxRandomization (seed, static_cast<int> (seed % 12) - 1);
        const std::string firstName = fxCharacterNames[static_cast<size_t> (roll.characterIndex)];
        firsts.insert (roll.characterIndex);

        // A blend name is "first / second"; anything without the separator must be the first
        // character's name alone.
        const auto slash = roll.name.find (" / ");
        if (slash == std::string::npos)
        {
            ++singles;
            EXPECT_EQ (roll.name, firstName);
            continue;
        }

        ++blends;
        EXPECT_EQ (roll.name.substr (0, slash), firstName);
        const auto secondName = roll.name.substr (slash + 3);
        const auto found = std::find (fxCharacterNames.begin(), fxCharacterNames.end(), secondName);
        ASSERT_NE (found, fxCharacterNames.end()) << roll.name;
        EXPECT_NE (secondName, firstName);
        seconds.insert (static_cast<int> (found - fxCharacterNames.begin()));
    }
    // Across 5000 rolls all 11 characters must appear both as first and as second character.
    EXPECT_EQ (firsts.size(), 11u);
    EXPECT_EQ (seconds.size(), 11u);
    // About 40 % of rolls blend.
    EXPECT_GT (blends, 1700);
    EXPECT_GT (singles, 2700);
}

// Avoiding the previous character applies only to the first pick, so a blend's second half may
// still be character 3. The loop stops at the first roll that shows it.
TEST (FxRandomizer, BlendMayReuseThePreviousCharacter)
{
    bool seen = false;
    for (uint32_t seed = 0; seed < 5000 && !seen; ++seed)
    {
        const auto roll = buildFxRandomization (seed, 3);
        seen = roll.name.find (std::string (" / ") + fxCharacterNames[3]) != std::string::npos;
    }
    EXPECT_TRUE (seen);
}

TEST (FxRandomizer, AccentDrawsFollowTheBlend)
{
    // Only the accent sets the gate depth to exactly 1, so it shows where the accent draws fall:
    // after the first character, the blend decision and, for a blend, the second character and the mix.
    int accented = 0, accentedBlends = 0;
    // Replays the whole draw sequence of a roll with no previous character and checks the
    // predicted blend and accent against the real roll.
    for (uint32_t seed = 0; seed < 4000; ++seed)
    {
        Xorshift32 rng;
        rng.state = stateAfter (seedState (seed), 3);
        const int first = pickOf (rng.nextFloat(), 11);
        // Only called to take the same draws the roll takes for the first character; its values
        // are not needed.
        rollCharacter (rng, first);

        const bool blend = rng.nextFloat() < 0.4f;
        if (blend)
        {
            // The clash move takes a draw only when the second pick equals the first, matching the
            // randomizer.
            int second = pickOf (rng.nextFloat(), 11);
            if (second == first)
                second = (second + pickOf (rng.nextFloat(), 10) + 1) % 11;
            rng.next(); // the mix weight
            rollCharacter (rng, second);
            // Skips the four draws that blendCharacters takes for whole values, as
            // BlendMixesFloatsAndPicksWholeValues confirms.
            rng.state = stateAfter (rng.state, 4); // the blend's whole-value choices
        }
        // An accent needs a draw under 0.25 and then option 3 of 6. The && skips the second draw
        // when the first fails, which leaves the prediction unchanged because nothing is drawn
        // afterwards here.
        const bool accent = rng.nextFloat() < 0.25f && pickOf (rng.nextFloat(), 6) == 3;

        const auto roll = buildFxRandomization (seed, -1);
        ASSERT_EQ (roll.name.find (" / ") != std::string::npos, blend) << "seed " << seed;
        ASSERT_EQ (valueOf (roll, "gateDepth") == 1.0f, accent) << "seed " << seed;
        accented += accent ? 1 : 0;
        accentedBlends += accent && blend ? 1 : 0;
    }
    // Lower bounds so both the accent branch and the accent after a blend are actually reached.
    EXPECT_GT (accented, 50);
    EXPECT_GT (accentedBlends, 20);
}

TEST (FxRandomizer, AlwaysThirtyFivePairsInOrder)
{
    const auto ids = expectedIds();
    ASSERT_EQ (ids.size(), 35u);
    for (uint32_t seed = 0; seed < 2000; ++seed)
    {
        // Multiplying by 7919 spreads the seeds; previous cycles through 0 to 10.
        const auto roll = buildFxRandomization (seed * 7919u, static_cast<int> (seed % 11));
        ASSERT_EQ (roll.values.size(), 35u);
        for (size_t i = 0; i < ids.size(); ++i)
            ASSERT_EQ (roll.values[i].first, ids[i]) << "seed " << seed;
        // balanceGatePattern keeps between 3 and 12 steps on in every roll.
        const int on = gateStepsOn (roll);
        EXPECT_GE (on, 3);
        EXPECT_LE (on, 12);
    }
}

TEST (FxRandomizer, GateDensityIsBalanced)
{
    struct Case
    {
        const char* pattern;
        const char* expected;
    };
    // Steps are switched on in the order 0, 5, 10 and cleared in the order 7, 14, 5, 12. Steps
    // already in the wanted state are skipped, and changes stop as soon as the count reaches 3 or
    // 12.
    const Case cases[] = {
        {"................", "x....x....x....."}, // steps 0, 5 and 10 switched on
        {"xxxxxxxxxxxxxxxx", "xxxxx.x.xxxx.x.x"}, // steps 7, 14, 5 and 12 cleared, never step 0
        {".x..............", "xx...x.........."}, // only as many as needed
        {".xxxxxx.xxxxxx.x", ".xxxx.x.xxxxxx.x"}, // 13 on: 7 and 14 already off, so 5 goes
        {"x.xx.x.xx..x.xx.", "x.xx.x.xx..x.xx."}, // 3 to 12 on: untouched
        {"x.x.............", "x.x..x.........."},
    };
    for (const auto& c : cases)
    {
        std::string pattern = c.pattern;
        balanceGatePattern (pattern);
        EXPECT_EQ (pattern, c.expected) << c.pattern;
        EXPECT_GE (countOn (pattern), 3);
        EXPECT_LE (countOn (pattern), 12);
    }
}

TEST (FxRandomizer, FrozenAloneSwitchesDistortionOff)
{
    // Every FROZEN roll must leave the drive low enough for applyFxLimits to switch distortion
    // off, below 0.05 in the threshold cases further down.
    for (int i = 0; i < 500; ++i)
    {
        Xorshift32 rng;
        rng.seed (static_cast<uint32_t> (i) * 2654435761u + 1u);
        auto v = rollCharacter (rng, frozen);
        v.distMix = 0.4f; // a switched-off stage must be reset to fully wet, whatever the roll left
        applyFxLimits (v);
        EXPECT_EQ (v.distDrive, 0.0f);
        EXPECT_EQ (v.distMix, 1.0f);
    }

    // Whole rolls named FROZEN alone: either no drive at all, or the drive accent.
    int plain = 0;
    // A FROZEN-only roll either has no drive, with distortion fully wet, or a drive of at least
    // 0.6, which this test attributes to the drive accent.
    for (uint32_t seed = 0; seed < 20000; ++seed)
    {
        const auto roll = buildFxRandomization (seed, -1);
        if (roll.name != "FROZEN")
            continue;
        const float drive = valueOf (roll, "distDrive");
        if (drive == 0.0f)
        {
            ++plain;
            EXPECT_EQ (valueOf (roll, "distMix"), 1.0f);
        }
        else
            EXPECT_GE (drive, 0.6f) << "seed " << seed;
    }
    // At least 100 plain FROZEN rolls, so the drive-off branch is checked often.
    EXPECT_GT (plain, 100);
}

TEST (FxRandomizer, OutputClamps)
{
    struct Case
    {
        float delayFeedback, ringFreq, cutoff;
        float sentFeedback, sentRing, sentCutoff;
    };
    // The sent feedback is capped at 0.9, ring frequency is clamped to 5 to 2000 and cutoff to 40
    // to 16000. The third case sits inside the ranges and the fourth exactly on the limits, and
    // both pass unchanged.
    const Case cases[] = {
        {0.95f, 2.0f, 20000.0f, 0.9f, 5.0f, 16000.0f},
        {1.5f, 3000.0f, 10.0f, 0.9f, 2000.0f, 40.0f},
        {0.5f, 440.0f, 1200.0f, 0.5f, 440.0f, 1200.0f},
        {0.9f, 5.0f, 16000.0f, 0.9f, 5.0f, 16000.0f},
    };
    for (const auto& c : cases)
    {
        FxCharacter v;
        v.delayFeedback = c.delayFeedback;
        v.ringFreq = c.ringFreq;
        v.cutoff = c.cutoff;
        const auto values = fxParameterValues (v);
        ASSERT_EQ (values.size(), 35u);
        // Indexes follow expectedIds: 3 is ringFreq, 12 delayFeedback and 16 cutoff.
        EXPECT_EQ (values[12].second, c.sentFeedback);
        EXPECT_EQ (values[3].second, c.sentRing);
        EXPECT_EQ (values[16].second, c.sentCutoff);
    }
}

TEST (FxRandomizer, OutputCarriesChoicesAndGateSteps)
{
    FxCharacter v;
    v.distType = 5;
    v.gateRate = 3;
    v.delayTime = 2;
    v.gatePattern = "x.x..xx........x";
    const auto values = fxParameterValues (v);
    // Whole-number choices are sent as exact floats at indexes 5 (distType), 10 (gateRate) and 13
    // (delayTime).
    EXPECT_EQ (values[5].second, 5.0f);
    EXPECT_EQ (values[10].second, 3.0f);
    EXPECT_EQ (values[13].second, 2.0f);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ (values[19 + i].second, v.gatePattern[i] == 'x' ? 1.0f : 0.0f) << "step " << i;
}

TEST (FxRandomizer, LimitsKeepTheMixUsable)
{

    {
        // The neutral setting must come out of applyFxLimits unchanged.
        auto v = neutral();
        const auto before = v;
        applyFxLimits (v);
        expectSameCharacter (v, before);
    }
    {
        auto v = neutral();
        v.morvane = 0.9f;
        v.wrell = 0.9f;
        v.distDrive = 0.9f;
        v.distTone = 0.9f;
        // Crush 0.9 is capped to 0.5 and drive 0.9 to 0.8. Because crush is above 0.3 and drive
        // above 0.45, crush is multiplied by 0.75 and drive by 0.8. Drive still exceeds 0.5, so
        // tone drops to 0.65 and the cutoff rises to 3500.
        applyFxLimits (v);
        // Capped to 0.5 and 0.8, then both eased off together; tone is capped under heavy drive.
        EXPECT_FLOAT_EQ (v.morvane, 0.375f);
        EXPECT_FLOAT_EQ (v.distDrive, 0.64f);
        EXPECT_FLOAT_EQ (v.distTone, 0.65f);
        EXPECT_FLOAT_EQ (v.cutoff, 3500.0f); // heavy drive opens the filter
    }
    {
        auto v = neutral();
        v.ringMix = 0.5f;
        v.ringFreq = 300.0f;
        v.resonance = 0.5f;
        v.gateDepth = 0.5f;
        v.wobble = 0.9f;
        // Ring frequency above 200 Hz scales a ring mix above 0.3 by 0.6, so 0.5 becomes 0.3.
        // Resonance above 0.35 doubles the cutoff, and any gate depth caps wobble at 0.6.
        applyFxLimits (v);
        EXPECT_FLOAT_EQ (v.ringMix, 0.3f);
        EXPECT_FLOAT_EQ (v.cutoff, 2000.0f); // doubled under resonance
        EXPECT_FLOAT_EQ (v.wobble, 0.6f);
    }
    {
        auto v = neutral();
        v.resonance = 0.5f;
        v.cutoff = 2000.0f;
        applyFxLimits (v);
        // Doubling gives min(2 x cutoff, 3000), and a cutoff already above 3000 is never lowered.
        EXPECT_FLOAT_EQ (v.cutoff, 3000.0f); // doubling stops at 3000
    }
    {
        auto v = neutral();
        v.reverbMix = 0.6f;
        v.reverbSize = 1.0f;
        v.delayMix = 0.4f;
        v.delayFeedback = 0.8f;
        v.wrell = 0.5f;
        // Reverb mix above 0.55 caps feedback at 0.6. The tail load is then 0.72 + 0.64 + 0.35 =
        // 1.71, so reverb mix, delay mix and wrell are scaled by one common factor until the load
        // equals 0.95.
        applyFxLimits (v);
        EXPECT_FLOAT_EQ (v.delayFeedback, 0.6f);
        const float load =
            (v.reverbSize * 0.6f + 0.6f) * v.reverbMix + (v.delayFeedback + 1.0f) * v.delayMix + v.wrell * 0.7f;
        EXPECT_NEAR (load, 0.95f, 1e-5f);
        EXPECT_FLOAT_EQ (v.reverbMix / v.delayMix, 1.5f); // scaled together
    }
    {
        auto v = neutral();
        v.distType = 4;
        v.distMix = 0.4f;
        v.distTone = 0.3f;
        v.ringMix = 0.02f;
        v.delayMix = 0.02f;
        v.delayFeedback = 0.1f;
        v.gateDepth = 0.04f;
        v.wobble = 0.02f;
        // Type 4 raises mix and tone to their floors of 0.75 and 0.62. Ring mix and delay mix
        // under 0.03 become 0, and a switched-off delay raises feedback to 0.35. A gate under 0.05
        // and wobble under 0.03 are switched off.
        applyFxLimits (v);
        EXPECT_FLOAT_EQ (v.distMix, 0.75f);
        EXPECT_FLOAT_EQ (v.distTone, 0.62f);
        EXPECT_EQ (v.ringMix, 0.0f);
        EXPECT_EQ (v.delayMix, 0.0f);
        EXPECT_FLOAT_EQ (v.delayFeedback, 0.35f);
        EXPECT_EQ (v.gateDepth, 0.0f);
        EXPECT_EQ (v.wobble, 0.0f);
    }
}

TEST (FxRandomizer, BlendMixesFloatsAndPicksWholeValues)
{
    FxCharacter a, b;
    a.wrell = 0.2f;
    b.wrell = 0.6f;
    a.ringFreq = 10.0f;
    b.ringFreq = 500.0f;
    a.cutoff = 1000.0f;
    b.cutoff = 4000.0f;
    a.distType = 1;
    b.distType = 4;
    a.gateRate = 0;
    b.gateRate = 2;
    a.gatePattern = "x...............";
    b.gatePattern = "xxxxxxxx........";
    a.delayTime = 0;
    b.delayTime = 3;

    // Mix weights run from 0.3 to 0.6 in seven steps of 0.05. The state is seeded through
    // seedFrom, and the same four draws are replayed to predict each whole-value choice.
    for (int i = 0; i < 200; ++i)
    {
        const uint32_t state = Xorshift32::seedFrom (static_cast<uint32_t> (i) * 747796405u + 1u);
        const float x = 0.3f + 0.3f * static_cast<float> (i % 7) / 6.0f;
        const auto u = drawsFrom (state, 4);

        Xorshift32 rng;
        rng.state = state;
        const auto r = blendCharacters (a, b, x, rng);
        // blendCharacters must take exactly four draws, one per whole-value field.
        EXPECT_EQ (rng.state, stateAfter (state, 4));

        // Plain floats mix linearly, ring frequency takes the nearer side at 0.5, and cutoff mixes
        // geometrically; at x = 0.5 the cutoff is 2000 and the ring frequency is 500.
        EXPECT_FLOAT_EQ (r.wrell, 0.2f + 0.4f * x);
        EXPECT_EQ (r.ringFreq, x < 0.5f ? a.ringFreq : b.ringFreq);
        EXPECT_NEAR (r.cutoff, 1000.0f * std::pow (4.0f, x), 0.05f);
        // Each whole value takes b's value when the weight exceeds its own draw, using the draws
        // in the order distType, gateRate, gatePattern, delayTime.
        EXPECT_EQ (r.distType, x > u[0] ? b.distType : a.distType);
        EXPECT_EQ (r.gateRate, x > u[1] ? b.gateRate : a.gateRate);
        EXPECT_EQ (r.gatePattern, x > u[2] ? b.gatePattern : a.gatePattern);
        EXPECT_EQ (r.delayTime, x > u[3] ? b.delayTime : a.delayTime);
    }
}

TEST (FxRandomizer, EveryValueLiesInItsParameterRange)
{
    // Each value is checked against the range of the processor's parameter with the same id, so
    // the rolled ids and the processor's layout must agree.
    MorvaneProcessor processor;
    for (uint32_t seed = 0; seed < 20000; ++seed)
    {
        const auto roll = buildFxRandomization (seed * 2246822519u + 3u, static_cast<int> (seed % 12) - 1);
        for (const auto& [id, value] : roll.values)
        {
            auto* parameter = processor.parameters.getParameter (id);
            ASSERT_NE (parameter, nullptr) << id;
            const auto& range = parameter->getNormalisableRange();
            ASSERT_TRUE (std::isfinite (value)) << id;
            ASSERT_GE (value, range.start) << id << " seed " << seed;
            ASSERT_LE (value, range.end) << id << " seed " << seed;
            // Choices and steps arrive as exact indexes, floats need no snapping.
            ASSERT_EQ (range.snapToLegalValue (value), value) << id << " seed " << seed;
        }
    }
}

// Each limit at its threshold or cap and one step beyond it, from a neutral setting that no limit touches.
TEST (FxRandomizer, LimitsAtTheirThresholdsAndCaps)
{
    // Moves one float step away from x: up toward a larger value, down toward -1, so each pair of
    // cases brackets a threshold as tightly as floats allow.
    const auto up = [] (float x) { return std::nextafter (x, 2.0f * x + 1.0f); };
    const auto down = [] (float x) { return std::nextafter (x, -1.0f); };

    using Field = float FxCharacter::*;
    struct Setting
    {
        Field field;
        float value;
    };
    // Exact unless a tolerance is given: a cap or a value left alone must come out as it is.
    struct Outcome
    {
        Field field;
        float expected;
        // Zero means the outcome must match exactly.
        float tolerance = 0.0f;
    };
    struct Case
    {
        const char* what;
        std::vector<Setting> set;
        std::vector<Outcome> expect;
    };
    using V = FxCharacter;
    // Worked tail case: 1.2 x 0.5 + 1.5 x 0.1 + 0.7 x 0.2858 = 0.95006. The factor 0.95 / 0.95006
    // scales reverb mix to 0.49996842, delay mix to 0.099993685 and wrell to 0.28578195; with
    // wrell 0.2856 the load is 0.94992 and nothing moves.
    const Case cases[] = {
        {"crush at its cap", {{&V::morvane, 0.5f}}, {{&V::morvane, 0.5f}}},
        {"crush past its cap", {{&V::morvane, up (0.5f)}}, {{&V::morvane, 0.5f}}},
        {"wrell at its cap", {{&V::wrell, 0.55f}}, {{&V::wrell, 0.55f}}},
        {"wrell past its cap", {{&V::wrell, up (0.55f)}}, {{&V::wrell, 0.55f}}},
        {"drive at its cap", {{&V::distDrive, 0.8f}}, {{&V::distDrive, 0.8f}}},
        {"drive past its cap", {{&V::distDrive, up (0.8f)}}, {{&V::distDrive, 0.8f}}},

        {"drive at a half keeps the tone", {{&V::distDrive, 0.5f}, {&V::distTone, 0.9f}}, {{&V::distTone, 0.9f}}},
        {"drive past a half caps the tone",
         {{&V::distDrive, up (0.5f)}, {&V::distTone, 0.9f}},
         {{&V::distTone, 0.65f}}},
        {"tone at its cap", {{&V::distDrive, 0.6f}, {&V::distTone, 0.65f}}, {{&V::distTone, 0.65f}}},
        {"tone past its cap", {{&V::distDrive, 0.6f}, {&V::distTone, up (0.65f)}}, {{&V::distTone, 0.65f}}},

        {"crush at 0.3 is not eased",
         {{&V::morvane, 0.3f}, {&V::distDrive, 0.6f}},
         {{&V::distDrive, 0.6f}, {&V::morvane, 0.3f}}},
        {"crush past 0.3 eases both",
         {{&V::morvane, 0.4f}, {&V::distDrive, 0.6f}},
         {{&V::distDrive, 0.48f, 1.0e-6f}, {&V::morvane, 0.3f, 1.0e-6f}}},
        {"drive at 0.45 is not eased",
         {{&V::morvane, 0.4f}, {&V::distDrive, 0.45f}},
         {{&V::distDrive, 0.45f}, {&V::morvane, 0.4f}}},
        {"drive past 0.45 eases both",
         {{&V::morvane, 0.4f}, {&V::distDrive, up (0.45f)}},
         {{&V::distDrive, 0.36f, 1.0e-6f}, {&V::morvane, 0.3f, 1.0e-6f}}},

        {"reverb at 0.55 keeps the feedback",
         {{&V::reverbMix, 0.55f}, {&V::delayFeedback, 0.8f}},
         {{&V::delayFeedback, 0.8f}}},
        {"reverb past 0.55 caps the feedback",
         {{&V::reverbMix, up (0.55f)}, {&V::delayFeedback, 0.8f}},
         {{&V::delayFeedback, 0.6f}}},
        {"feedback at its cap", {{&V::reverbMix, 0.6f}, {&V::delayFeedback, 0.6f}}, {{&V::delayFeedback, 0.6f}}},
        {"feedback past its cap", {{&V::reverbMix, 0.6f}, {&V::delayFeedback, up (0.6f)}}, {{&V::delayFeedback, 0.6f}}},

        {"ring at 0.3 is not eased", {{&V::ringMix, 0.3f}, {&V::ringFreq, 300.0f}}, {{&V::ringMix, 0.3f}}},
        {"ring past 0.3 is eased", {{&V::ringMix, up (0.3f)}, {&V::ringFreq, 300.0f}}, {{&V::ringMix, 0.18f, 1.0e-6f}}},
        {"ring at 200 Hz is not eased", {{&V::ringMix, 0.5f}, {&V::ringFreq, 200.0f}}, {{&V::ringMix, 0.5f}}},
        {"ring past 200 Hz is eased",
         {{&V::ringMix, 0.5f}, {&V::ringFreq, up (200.0f)}},
         {{&V::ringMix, 0.3f, 1.0e-6f}}},

        {"resonance at 0.35 keeps the cutoff", {{&V::resonance, 0.35f}}, {{&V::cutoff, 1000.0f}}},
        {"resonance past 0.35 doubles it", {{&V::resonance, up (0.35f)}}, {{&V::cutoff, 2000.0f}}},
        {"doubled to exactly 3 kHz", {{&V::resonance, 0.5f}, {&V::cutoff, 1500.0f}}, {{&V::cutoff, 3000.0f}}},
        {"doubling stops at 3 kHz", {{&V::resonance, 0.5f}, {&V::cutoff, 1600.0f}}, {{&V::cutoff, 3000.0f}}},
        {"a cutoff above 3 kHz stays", {{&V::resonance, 0.5f}, {&V::cutoff, 3100.0f}}, {{&V::cutoff, 3100.0f}}},

        {"drive at a half keeps the cutoff", {{&V::distDrive, 0.5f}}, {{&V::cutoff, 1000.0f}}},
        {"drive past a half opens it", {{&V::distDrive, up (0.5f)}}, {{&V::cutoff, 3500.0f}}},
        {"an open cutoff stays", {{&V::distDrive, 0.6f}, {&V::cutoff, 3600.0f}}, {{&V::cutoff, 3600.0f}}},

        {"no gate keeps the wobble", {{&V::gateDepth, 0.0f}, {&V::wobble, 0.9f}}, {{&V::wobble, 0.9f}}},
        {"any gate caps it",
         {{&V::gateDepth, 1.0e-7f}, {&V::wobble, 0.9f}},
         {{&V::wobble, 0.6f}, {&V::gateDepth, 0.0f}}},
        {"wobble at its cap", {{&V::gateDepth, 0.5f}, {&V::wobble, 0.6f}}, {{&V::wobble, 0.6f}}},
        {"wobble past its cap", {{&V::gateDepth, 0.5f}, {&V::wobble, up (0.6f)}}, {{&V::wobble, 0.6f}}},

        // Tails worked out by hand: 1.2 x reverb + 1.5 x delay + 0.7 x wrell, against 0.95.
        {"tails just under the limit",
         {{&V::reverbSize, 1.0f}, {&V::reverbMix, 0.5f}, {&V::delayFeedback, 0.5f}, {&V::wrell, 0.2856f}},
         {{&V::reverbMix, 0.5f}, {&V::delayMix, 0.1f}, {&V::wrell, 0.2856f}}},
        {"tails just over the limit",
         {{&V::reverbSize, 1.0f}, {&V::reverbMix, 0.5f}, {&V::delayFeedback, 0.5f}, {&V::wrell, 0.2858f}},
         {{&V::reverbMix, 0.49996842f, 1.0e-6f},
          {&V::delayMix, 0.099993685f, 1.0e-6f},
          {&V::wrell, 0.28578195f, 1.0e-6f}}},

        {"drive at 0.05 stays", {{&V::distDrive, 0.05f}}, {{&V::distDrive, 0.05f}, {&V::distMix, 0.5f}}},
        {"drive under 0.05 is switched off",
         {{&V::distDrive, down (0.05f)}},
         {{&V::distDrive, 0.0f}, {&V::distMix, 1.0f}}},

        {"ring at 0.03 stays", {{&V::ringMix, 0.03f}}, {{&V::ringMix, 0.03f}}},
        {"ring under 0.03 is off", {{&V::ringMix, down (0.03f)}}, {{&V::ringMix, 0.0f}}},
        {"delay at 0.03 stays",
         {{&V::delayMix, 0.03f}, {&V::delayFeedback, 0.1f}},
         {{&V::delayMix, 0.03f}, {&V::delayFeedback, 0.1f}}},
        {"delay under 0.03 is off, feedback raised",
         {{&V::delayMix, down (0.03f)}, {&V::delayFeedback, 0.1f}},
         {{&V::delayMix, 0.0f}, {&V::delayFeedback, 0.35f}}},
        {"raised feedback at its floor",
         {{&V::delayMix, 0.0f}, {&V::delayFeedback, down (0.35f)}},
         {{&V::delayFeedback, 0.35f}}},
        {"higher feedback stays", {{&V::delayMix, 0.0f}, {&V::delayFeedback, 0.5f}}, {{&V::delayFeedback, 0.5f}}},
        {"gate at 0.05 stays", {{&V::gateDepth, 0.05f}}, {{&V::gateDepth, 0.05f}}},
        {"gate under 0.05 is off", {{&V::gateDepth, down (0.05f)}}, {{&V::gateDepth, 0.0f}}},
        {"wobble at 0.03 stays", {{&V::wobble, 0.03f}}, {{&V::wobble, 0.03f}}},
        {"wobble under 0.03 is off", {{&V::wobble, down (0.03f)}}, {{&V::wobble, 0.0f}}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto v = neutral();
        for (const auto& s : c.set)
            v.*s.field = s.value;
        applyFxLimits (v);
        for (const auto& e : c.expect)
        {
            if (e.tolerance > 0.0f)
                EXPECT_NEAR (v.*e.field, e.expected, e.tolerance);
            else
                EXPECT_EQ (v.*e.field, e.expected);
        }
    }

    // Bitcrush alone gets its floors of mix and tone, each at its floor and just under it.
    const struct
    {
        // Only type 4 gets the mix and tone floors; types 3 and 5 keep 0.4, and values above the
        // floors stay as set.
        int32_t type;
        float mix, tone;
        float expectedMix, expectedTone;
    } crushCases[] = {
        {4, 0.75f, 0.62f, 0.75f, 0.62f}, {4, down (0.75f), down (0.62f), 0.75f, 0.62f},
        {4, 0.8f, 0.7f, 0.8f, 0.7f},     {3, 0.4f, 0.4f, 0.4f, 0.4f},
        {5, 0.4f, 0.4f, 0.4f, 0.4f},
    };
    for (const auto& c : crushCases)
    {
        SCOPED_TRACE ("type " + std::to_string (c.type) + ", mix " + std::to_string (c.mix));
        auto v = neutral();
        v.distType = c.type;
        v.distMix = c.mix;
        v.distTone = c.tone;
        applyFxLimits (v);
        EXPECT_EQ (v.distMix, c.expectedMix);
        EXPECT_EQ (v.distTone, c.expectedTone);
    }
}
