/*
 * Tests how rolls reach the processor's parameters. applyFxRandomization snaps each value through
 * its parameter's range and skips ids it does not know. randomizeFx reports a begin, change and
 * end to the host for each of the 35 parameters in roll order and remembers the character it
 * picked. HostRecorder captures those host callbacks in the order they arrive, and the last test
 * checks that threadRandom gives one generator per thread.
 */
#include "processor/MorvaneProcessor.h"
#include "processor/randomizer/FxRandomizer.h"
#include "processor/randomizer/ThreadRandom.h"

#include <gtest/gtest.h>

#include <thread>

using namespace morvane;

namespace
{
// Records every gesture and value change the processor reports to its host.
struct HostRecorder : juce::AudioProcessorListener
{
    // Every parameter's events should arrive as begin, change, end.
    enum class Kind
    {
        begin,
        change,
        end
    };
    struct Event
    {
        Kind kind;
        int index;
    };
    // Grows by one entry per callback; the parameter's value itself is not kept.
    std::vector<Event> events;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        events.push_back ({Kind::change, index});
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ({Kind::begin, index});
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ({Kind::end, index});
    }
};

// Maps a host parameter index back to its id, giving an empty string for parameters without one.
juce::String idAt (MorvaneProcessor& processor, int index)
{
    auto* parameter = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]);
    return parameter != nullptr ? parameter->paramID : juce::String();
}

float rawValue (MorvaneProcessor& processor, const std::string& id)
{
    // Reads the current plain value, not the normalised one.
    return processor.parameters.getRawParameterValue (juce::String (id))->load();
}
} // namespace

TEST (RandomizeFx, SetsEveryParameterToItsRolledValue)
{
    MorvaneProcessor processor;
    for (uint32_t seed : {5u, 99u, 31337u})
    {
        const auto roll = buildFxRandomization (seed, -1);
        applyFxRandomization (processor.parameters, roll);
        for (const auto& [id, value] : roll.values)
        {
            // The tolerance is 1e-4 of each parameter's span.
            const auto& range = processor.parameters.getParameter (id)->getNormalisableRange();
            // Skewed ranges lose a little in the round trip through the normalised value.
            EXPECT_NEAR (rawValue (processor, id), value, 1e-4f * (range.end - range.start)) << id;
        }
    }
}

TEST (RandomizeFx, SnapsThroughEachRangeAndSkipsUnknownIds)
{
    MorvaneProcessor processor;
    FxRandomization roll;
    roll.values = {{"distType", 2.6f}, {"delayFeedback", 1.0f}, {"noSuchParameter", 0.5f}, {"gate3", 0.2f},
                   {"gate4", 0.8f},    {"cutoff", 20.0f},       {"gateRate", -3.0f},       {"ringFreq", 150.0f}};
    // Expected results: 2.6 rounds to choice 3, and feedback 1.0 clamps to 0.95. Gate 0.2 snaps to
    // 0 and 0.8 to 1, cutoff 20 rises to 40 and gateRate -3 clamps to 0. The unknown id must be
    // ignored without failing.
    applyFxRandomization (processor.parameters, roll);

    EXPECT_EQ (rawValue (processor, "distType"), 3.0f);
    EXPECT_FLOAT_EQ (rawValue (processor, "delayFeedback"), 0.95f);
    EXPECT_EQ (rawValue (processor, "gate3"), 0.0f);
    EXPECT_EQ (rawValue (processor, "gate4"), 1.0f);
    EXPECT_FLOAT_EQ (rawValue (processor, "cutoff"), 40.0f);
    EXPECT_EQ (rawValue (processor, "gateRate"), 0.0f);
    EXPECT_NEAR (rawValue (processor, "ringFreq"), 150.0f, 0.01f);
}

TEST (RandomizeFx, OneGesturePerParameterInOrder)
{
    MorvaneProcessor processor;
    HostRecorder host;
    processor.addListener (&host);
    const auto name = processor.randomizeFx();
    processor.removeListener (&host);

    // Three events for each of the 35 parameters, in roll order.
    ASSERT_EQ (host.events.size(), 3u * 35u);
    // Only the ids of this roll are used.
    const auto expected = buildFxRandomization (0, -1).values; // ids are the same for every roll
    for (size_t i = 0; i < 35; ++i)
    {
        const auto& begin = host.events[3 * i];
        const auto& change = host.events[3 * i + 1];
        const auto& end = host.events[3 * i + 2];
        EXPECT_EQ (begin.kind, HostRecorder::Kind::begin);
        EXPECT_EQ (change.kind, HostRecorder::Kind::change);
        EXPECT_EQ (end.kind, HostRecorder::Kind::end);
        EXPECT_EQ (change.index, begin.index);
        EXPECT_EQ (end.index, begin.index);
        EXPECT_EQ (idAt (processor, begin.index), juce::String (expected[i].first));
    }
    EXPECT_FALSE (name.isEmpty());
}

TEST (RandomizeFx, UpdatesLastCharacterAndNeverRepeatsIt)
{
    MorvaneProcessor processor;
    // The last character starts at -1 before any roll.
    int previous = processor.inspect().lastFxCharacter;
    ASSERT_EQ (previous, -1);
    for (int i = 0; i < 200; ++i)
    {
        const auto name = processor.randomizeFx().toStdString();
        const int current = processor.inspect().lastFxCharacter;
        ASSERT_GE (current, 0);
        ASSERT_LT (current, numFxCharacters);
        EXPECT_NE (current, previous);
        // rfind at position 0 checks that the name starts with the picked character's name,
        // allowing a blend suffix.
        EXPECT_EQ (name.rfind (fxCharacterNames[static_cast<size_t> (current)], 0), 0u) << name;

        int stepsOn = 0;
        for (int step = 0; step < numGateSteps; ++step)
            stepsOn += processor.inspect().gateStepValues[static_cast<size_t> (step)]->load() > 0.5f ? 1 : 0;
        EXPECT_GE (stepsOn, 3);
        EXPECT_LE (stepsOn, 12);
        previous = current;
    }
}

TEST (ThreadRandom, OnePerThread)
{
    // Two calls on one thread must return the same object, and a call on another thread a
    // different one.
    auto* here = &threadRandom();
    EXPECT_EQ (here, &threadRandom());

    juce::Random* there = nullptr;
    std::thread other ([&there] { there = &threadRandom(); });
    other.join();
    EXPECT_NE (there, here);
}
