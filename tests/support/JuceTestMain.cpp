#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// JUCE objects such as parameters and value trees expect the framework to be initialised.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
