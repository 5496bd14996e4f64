/*
 * Checks how the processor copies its parameter values into the engine's parameter record, and
 * what prepareToPlay resets. The tests write parameters either through the host-facing normalised
 * setter or straight into the raw atomics. They then call readParameterSnapshot and read the
 * record back through inspect(). Continuous fields must equal the stored value exactly, choices
 * must be truncated indexes, and switches must be on only above one half. The sample rate is left
 * to prepareToPlay.
 */
#include "engine/SynthEngine.h"
#include "processor/ExpectedParameterOrder.h"
#include "processor/MorvaneProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using Snapshot = morvane::ParameterSnapshot;

// Returns the atomic the processor keeps in plain units for the parameter, so a test can write
// values that bypass normalisation and rounding.
std::atomic<float>& raw (MorvaneProcessor& processor, const juce::String& id)
{
    auto* value = processor.parameters.getRawParameterValue (id);
    EXPECT_NE (value, nullptr) << id;
    return *value;
}
} // namespace

TEST (ParameterSnapshotReader, EveryFieldComesFromItsOwnParameter)
{
    auto processor = std::make_unique<MorvaneProcessor>();
    const auto& expected = morvane_test::expectedOrder();

    // A different value for every parameter, so a field read from the wrong one shows: continuous ones at
    // distinct normalised values, the choices at distinct indexes none of which is its default, switches
    // away from their defaults.
    const auto choiceIndex = [] (int choice, float maximum) { return (choice + 2) % (static_cast<int> (maximum) + 1); };
    // i counts parameters from 1, giving the continuous ones normalised values i/73; for example,
    // the tenth gets 10/73 ≈ 0.137.
    int i = 0;
    // choice numbers only the choice parameters, in order: the first one with maximum 3 gets (0 +
    // 2) % 4 = 2.
    int choice = 0;
    for (const auto& e : expected)
    {
        auto* parameter = processor->parameters.getParameter (e.id);
        ASSERT_NE (parameter, nullptr) << e.id;
        ++i;
        // Entries with neither a real nor an index field are switches, flags and gate steps alike,
        // and each is flipped from its default.
        if (e.field.real != nullptr)
            parameter->setValueNotifyingHost (static_cast<float> (i) / 73.0f);
        else if (e.field.index != nullptr)
            parameter->setValueNotifyingHost (
                parameter->convertTo0to1 (static_cast<float> (choiceIndex (choice++, e.maximum))));
        else
            parameter->setValueNotifyingHost (e.defaultValue > 0.5f ? 0.0f : 1.0f);
    }

    // The snapshot is read once, after every parameter has been set, so a field read from another
    // parameter would show that parameter's distinct value.
    processor->readParameterSnapshot();
    const auto& p = processor->inspect().engine.params;
    // Restarting the counter replays the same choice indexes, which holds only because both loops
    // walk expected in the same order.
    choice = 0;
    // Gate-step entries carry an index into gateSteps instead of a member pointer. Switches whose
    // default is above one half were set to 0, so each is expected on exactly when its default is
    // at most one half.
    for (const auto& e : expected)
    {
        // Continuous fields are compared for exact equality with the stored unit value, so the
        // snapshot must copy them without conversion.
        const auto value = raw (*processor, e.id).load();
        if (e.field.real != nullptr)
            EXPECT_EQ (p.*e.field.real, value) << e.id;
        else if (e.field.index != nullptr)
            EXPECT_EQ (p.*e.field.index, choiceIndex (choice++, e.maximum)) << e.id;
        else if (e.field.flag != nullptr)
            EXPECT_EQ (p.*e.field.flag, e.defaultValue <= 0.5f) << e.id;
        else
            EXPECT_EQ (p.gateSteps[e.field.gateStep], e.defaultValue <= 0.5f) << e.id;
    }
}

// Raw fractional writes show the rounding: a choice stored as 2.9999 reads as 2 and 4.99 reads as
// 4, so indexes truncate. A switch at exactly 0.5 stays off while 0.50001 turns on.
TEST (ParameterSnapshotReader, ChoicesTruncateAndSwitchesNeedMoreThanHalf)
{
    auto processor = std::make_unique<MorvaneProcessor>();
    const struct
    {
        const char* id;
        int32_t Snapshot::*field;
        float value;
        int32_t index;
    } choices[] = {{"gateRate", &Snapshot::gateRate, 2.9999f, 2},
                   {"delayTime", &Snapshot::delayTime, 0.5f, 0},
                   {"distType", &Snapshot::distType, 4.99f, 4},
                   {"stingType", &Snapshot::stingType, 3.0f, 3}};
    for (const auto& c : choices)
        raw (*processor, c.id) = c.value;

    const struct
    {
        float value;
        bool on;
    } switches[] = {{0.5f, false}, {0.50001f, true}, {0.0f, false}, {1.0f, true}};
    for (const auto& s : switches)
    {
        raw (*processor, "stingZone") = s.value;
        // gateStepValues holds the raw atomics of the gate steps, each written with the same value
        // as the sting zone switch.
        for (auto* step : processor->inspect().gateStepValues)
            *step = s.value;
        processor->readParameterSnapshot();
        const auto& p = processor->inspect().engine.params;
        EXPECT_EQ (p.stingZone, s.on) << s.value;
        for (int step = 0; step < morvane::numGateSteps; ++step)
            EXPECT_EQ (p.gateSteps[step], s.on) << s.value << " step " << step;
        // The choices are checked on every pass to show that rereading the snapshot leaves them
        // unchanged while the switches move.
        for (const auto& c : choices)
            EXPECT_EQ (p.*c.field, c.index) << c.id;
    }
}

// The record holds 48000 before any prepareToPlay, and readParameterSnapshot does not overwrite
// it; after prepareToPlay, later snapshots keep the prepared rate.
TEST (ParameterSnapshotReader, LeavesTheSampleRateToPrepare)
{
    auto processor = std::make_unique<MorvaneProcessor>();
    processor->readParameterSnapshot();
    EXPECT_EQ (processor->inspect().engine.params.sampleRate, 48000.0f);
    processor->prepareToPlay (44100.0, 128);
    processor->readParameterSnapshot();
    EXPECT_EQ (processor->inspect().engine.params.sampleRate, 44100.0f);
}

TEST (ParameterSnapshotReader, PrepareToPlayPreparesTheEngineAndForgetsHeldKeys)
{
    auto processor = std::make_unique<MorvaneProcessor>();
    processor->keyboardState.noteOn (1, 60, 1.0f);
    ASSERT_TRUE (processor->keyboardState.isNoteOn (1, 60));

    processor->prepareToPlay (96000.0, 333);

    // The mask 0xffff selects all sixteen MIDI channels, so the note held on channel 1 must be
    // gone from every channel.
    EXPECT_FALSE (processor->keyboardState.isNoteOnForChannels (0xffff, 60));
    const auto& engine = processor->inspect().engine;
    EXPECT_EQ (engine.params.sampleRate, 96000.0f);
    // Scratch buffers follow the block size passed to prepareToPlay, here 333 samples, while the
    // delay buffer is expected at 524288 samples and the first sting generator at state 777.
    EXPECT_EQ (engine.scratchLeft.size(), 333u);
    EXPECT_EQ (engine.delayLeft.buffer.size(), 524288u);
    EXPECT_EQ (engine.voices[7].sampleRate, 96000.0f);
    EXPECT_EQ (engine.stings[0].rng.state, 777u);
    for (const auto& voice : engine.voices)
        EXPECT_TRUE (voice.isIdle());
}
