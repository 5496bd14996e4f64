#include "processor/randomizer/FxRandomizer.h"

#include "processor/FxTestSupport.h"
#include "processor/randomizer/FxRollReference.h"

#include <gtest/gtest.h>

#include <string>

using namespace morvane;
using namespace morvane::test;

// Every field of every character, from generator states that take both sides of each optional draw and
// every kind of gate pattern; the values come from an independent replay (make_fx_roll_reference.py).
TEST (EffectCharacters, RollsGiveTheReplayedValues)
{
    for (const auto& r : characterRolls)
    {
        SCOPED_TRACE (std::string (fxCharacterNames[static_cast<size_t> (r.character)]) + " from state " +
                      std::to_string (r.state));
        Xorshift32 rng;
        rng.state = r.state;
        const auto v = rollCharacter (rng, r.character);
        EXPECT_FLOAT_EQ (v.wrell, r.wrell);
        EXPECT_FLOAT_EQ (v.morvane, r.morvane);
        EXPECT_FLOAT_EQ (v.ringMix, r.ringMix);
        EXPECT_FLOAT_EQ (v.ringFreq, r.ringFreq);
        EXPECT_FLOAT_EQ (v.wobble, r.wobble);
        EXPECT_EQ (v.distType, r.distType);
        EXPECT_FLOAT_EQ (v.distDrive, r.distDrive);
        EXPECT_FLOAT_EQ (v.distTone, r.distTone);
        EXPECT_FLOAT_EQ (v.distMix, r.distMix);
        EXPECT_FLOAT_EQ (v.gateDepth, r.gateDepth);
        EXPECT_EQ (v.gateRate, r.gateRate);
        EXPECT_EQ (v.gatePattern, r.gatePattern);
        EXPECT_FLOAT_EQ (v.delayMix, r.delayMix);
        EXPECT_FLOAT_EQ (v.delayFeedback, r.delayFeedback);
        EXPECT_EQ (v.delayTime, r.delayTime);
        EXPECT_FLOAT_EQ (v.reverbMix, r.reverbMix);
        EXPECT_FLOAT_EQ (v.reverbSize, r.reverbSize);
        EXPECT_FLOAT_EQ (v.cutoff, r.cutoff);
        EXPECT_FLOAT_EQ (v.resonance, r.resonance);
        EXPECT_FLOAT_EQ (v.envAmount, r.envAmount);
        EXPECT_EQ (rng.state, stateAfter (r.state, r.draws)) << "draws taken";
    }
}

// Whole rolls, single and blended, with each accent and without, one whose first pick had to move off the
// previous character, and some that the limits reshape; replayed independently like the table above.
TEST (FxRandomizer, RollsSendTheReplayedValues)
{
    for (const auto& r : wholeRolls)
    {
        SCOPED_TRACE ("seed " + std::to_string (r.seed) + ", previous " + std::to_string (r.previous));
        const auto roll = buildFxRandomization (r.seed, r.previous);
        EXPECT_EQ (roll.name, r.name);
        EXPECT_EQ (roll.characterIndex, r.characterIndex);
        ASSERT_EQ (roll.values.size(), 35u);
        for (size_t i = 0; i < 19; ++i)
            EXPECT_FLOAT_EQ (roll.values[i].second, r.values[i]) << roll.values[i].first;

        std::string steps;
        for (size_t i = 19; i < 35; ++i)
            steps += roll.values[i].second == 1.0f ? 'x' : roll.values[i].second == 0.0f ? '.' : '?';
        EXPECT_EQ (steps, r.gateSteps);
    }
}
