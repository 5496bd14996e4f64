/*
 * Checks the envelope's stage machine by setting its rates, level and stage by hand and stepping
 * it one sample at a time. Attack adds attackRate until the level reaches 1 and then turns to
 * decay. Decay closes on sustain by the factor decayCoef until it is within a threshold, then
 * holds sustain exactly. Release multiplies the level by releaseCoef until it falls below a floor,
 * then goes idle at 0.
 */
#include "engine/blocks/Envelope.h"

#include <gtest/gtest.h>

using namespace morvane;

TEST (Envelope, ConstructionValues)
{
    const Envelope env;
    EXPECT_EQ (env.stage, Envelope::stageIdle);
    EXPECT_EQ (env.level, 0.0f);
    EXPECT_EQ (env.attackRate, 0.0f);
    EXPECT_EQ (env.decayCoef, 0.0f);
    EXPECT_EQ (env.releaseCoef, 0.0f);
    EXPECT_EQ (env.sustain, 1.0f);
}

TEST (Envelope, StagesByHand)
{
    Envelope env;
    env.attackRate = 0.25f;
    env.decayCoef = 0.5f;
    env.releaseCoef = 0.1f;
    env.sustain = 0.5f;
    env.stage = Envelope::stageAttack;

    for (const float expected : {0.25f, 0.5f, 0.75f})
    {
        env.step();
        EXPECT_FLOAT_EQ (env.level, expected);
        EXPECT_EQ (env.stage, Envelope::stageAttack);
    }
    // The fourth step reaches 1.0 exactly and switches to decay in the same sample.
    env.step();
    EXPECT_EQ (env.level, 1.0f);
    EXPECT_EQ (env.stage, Envelope::stageDecay);

    // The distance to sustain halves each sample; 0.5 / 2^13 is the first below 0.0001.
    for (int i = 1; i <= 12; ++i)
    {
        env.step();
        ASSERT_EQ (env.stage, Envelope::stageDecay) << i;
    }
    EXPECT_FLOAT_EQ (env.level, 0.5f + 0.5f / 4096.0f);
    // On the thirteenth decay step the distance, 0.5 / 8192, is below 0.0001, so the stage turns
    // to sustain.
    env.step();
    EXPECT_EQ (env.stage, Envelope::stageSustain);

    env.step();
    EXPECT_EQ (env.level, 0.5f); // sustain holds the target exactly
    EXPECT_EQ (env.stage, Envelope::stageSustain);

    // Release is entered by setting the stage directly. From 0.5, each step multiplies the level
    // by releaseCoef 0.1.
    env.stage = Envelope::stageRelease;
    for (const float expected : {0.05f, 0.005f, 0.0005f, 0.00005f})
    {
        env.step();
        EXPECT_FLOAT_EQ (env.level, expected);
        EXPECT_EQ (env.stage, Envelope::stageRelease);
    }
    env.step(); // 0.000005 is below the floor
    EXPECT_EQ (env.stage, Envelope::stageIdle);
    EXPECT_EQ (env.level, 0.0f);

    // Idle is absorbing: another step neither moves the level nor leaves idle.
    env.step();
    EXPECT_EQ (env.stage, Envelope::stageIdle);
    EXPECT_EQ (env.level, 0.0f);
}

// Attack starts from the current level, not from 0. Here 0.9 + 0.25 would be 1.15, but the level
// is clamped to 1 and decay begins.
TEST (Envelope, AttackFromCurrentLevelClampsAtOne)
{
    Envelope env;
    env.level = 0.9f;
    env.attackRate = 0.25f;
    env.stage = Envelope::stageAttack;
    env.step();
    EXPECT_EQ (env.level, 1.0f);
    EXPECT_EQ (env.stage, Envelope::stageDecay);
}
