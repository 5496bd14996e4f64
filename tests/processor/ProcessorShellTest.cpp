#include "processor/MorvaneProcessor.h"

#include <gtest/gtest.h>

TEST (ProcessorShell, FixedAnswers)
{
    MorvaneProcessor processor;
    EXPECT_EQ (processor.getName(), "Morvane");
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 12.0);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.lastFxCharacter, -1);
}
