/*
 * Checks the processor's fixed answers to the host: its name, a 12-second tail, MIDI in without
 * MIDI out, an editor, program 0 and lastFxCharacter at -1 on a fresh instance. It also checks
 * which bus layouts are accepted and that renaming a program has no effect.
 */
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
    EXPECT_EQ (processor.inspect().lastFxCharacter, -1);
}

TEST (ProcessorShell, AcceptsOnlyStereoOrMonoMainOutput)
{
    using Set = juce::AudioChannelSet;
    MorvaneProcessor processor;
    struct Case
    {
        const char* what;
        juce::Array<Set> inputs;
        juce::Array<Set> outputs;
        bool accepted;
    };
    // Only the main output decides: a stereo or mono output is accepted whatever the inputs are.
    // Any other output set, a disabled output or a missing output bus is refused.
    const Case cases[] = {
        {"stereo", {}, {Set::stereo()}, true},
        {"mono", {}, {Set::mono()}, true},
        {"stereo with an input", {Set::create5point1()}, {Set::stereo()}, true},
        {"5.1", {}, {Set::create5point1()}, false},
        {"left-right-centre", {}, {Set::createLCR()}, false},
        {"disabled", {}, {Set::disabled()}, false},
        {"no output bus", {Set::stereo()}, {}, false},
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses = c.inputs;
        layout.outputBuses = c.outputs;
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.accepted) << c.what;
    }
}

TEST (ProcessorShell, ProgramNamesCannotChange)
{
    MorvaneProcessor processor;
    const auto before = processor.getProgramName (0);
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getProgramName (0), before);
}
