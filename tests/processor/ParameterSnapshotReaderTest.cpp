#include "engine/SynthEngine.h"
#include "processor/MorvaneProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using Snapshot = morvane::ParameterSnapshot;

struct FloatField
{
    const char* id;
    float Snapshot::*field;
};

const FloatField floatFields[] = {
    {"droneLevel", &Snapshot::droneLevel},
    {"droneDetune", &Snapshot::droneDetune},
    {"droneFold", &Snapshot::droneFold},
    {"droneSub", &Snapshot::droneSub},
    {"metalLevel", &Snapshot::metalLevel},
    {"metalResonance", &Snapshot::metalResonance},
    {"metalTone", &Snapshot::metalTone},
    {"airLevel", &Snapshot::airLevel},
    {"airMotion", &Snapshot::airMotion},
    {"cutoff", &Snapshot::cutoff},
    {"resonance", &Snapshot::resonance},
    {"envAmount", &Snapshot::envAmount},
    {"attack", &Snapshot::attack},
    {"decay", &Snapshot::decay},
    {"sustain", &Snapshot::sustain},
    {"release", &Snapshot::release},
    {"wrell", &Snapshot::wrell},
    {"morvane", &Snapshot::morvane},
    {"ringMix", &Snapshot::ringMix},
    {"ringFreq", &Snapshot::ringFreq},
    {"wobble", &Snapshot::wobble},
    {"gateDepth", &Snapshot::gateDepth},
    {"delayMix", &Snapshot::delayMix},
    {"delayFeedback", &Snapshot::delayFeedback},
    {"reverbMix", &Snapshot::reverbMix},
    {"reverbSize", &Snapshot::reverbSize},
    {"stingLevel", &Snapshot::stingLevel},
    {"outputDb", &Snapshot::outputDb},
    {"pianoLevel", &Snapshot::pianoLevel},
    {"pianoBreak", &Snapshot::pianoBreak},
    {"whisperLevel", &Snapshot::whisperLevel},
    {"whisperDemon", &Snapshot::whisperDemon},
    {"distDrive", &Snapshot::distDrive},
    {"distTone", &Snapshot::distTone},
    {"distMix", &Snapshot::distMix},
    {"chainLevel", &Snapshot::chainLevel},
    {"chainRattle", &Snapshot::chainRattle},
    {"chainRust", &Snapshot::chainRust},
    {"symphonyLevel", &Snapshot::symphonyLevel},
    {"symphonyTwist", &Snapshot::symphonyTwist},
    {"bellLevel", &Snapshot::bellLevel},
    {"bellSinister", &Snapshot::bellSinister},
    {"organLevel", &Snapshot::organLevel},
    {"organDement", &Snapshot::organDement},
    {"organStops", &Snapshot::organStops},
    {"heartLevel", &Snapshot::heartLevel},
    {"heartRate", &Snapshot::heartRate},
    {"heartPanic", &Snapshot::heartPanic},
    {"ghostLevel", &Snapshot::ghostLevel},
    {"ghostBreak", &Snapshot::ghostBreak},
};

struct ChoiceField
{
    const char* id;
    int32_t Snapshot::*field;
};

const ChoiceField choiceFields[] = {
    {"gateRate", &Snapshot::gateRate},
    {"delayTime", &Snapshot::delayTime},
    {"distType", &Snapshot::distType},
    {"stingType", &Snapshot::stingType},
};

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
    ASSERT_EQ (std::size (floatFields) + std::size (choiceFields) + 1, 55u);

    // A different normalised value for every parameter, so a field read from the wrong id shows.
    int i = 0;
    for (const auto& f : floatFields)
        processor->parameters.getParameter (f.id)->setValueNotifyingHost (static_cast<float> (++i) / 53.0f);
    const int choices[] = {3, 2, 5, 1};
    for (size_t c = 0; c < std::size (choiceFields); ++c)
    {
        auto* parameter = processor->parameters.getParameter (choiceFields[c].id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (static_cast<float> (choices[c])));
    }
    processor->parameters.getParameter ("stingZone")->setValueNotifyingHost (0.0f);
    for (int step = 0; step < morvane::numGateSteps; ++step)
        processor->parameters.getParameter (morvane::gateStepId (step))
            ->setValueNotifyingHost (step % 3 == 0 ? 1.0f : 0.0f);

    processor->readParameterSnapshot();
    const auto& p = processor->inspect().engine.params;
    for (const auto& f : floatFields)
        EXPECT_EQ (p.*f.field, raw (*processor, f.id).load()) << f.id;
    for (size_t c = 0; c < std::size (choiceFields); ++c)
        EXPECT_EQ (p.*choiceFields[c].field, choices[c]) << choiceFields[c].id;
    EXPECT_FALSE (p.stingZone);
    for (int step = 0; step < morvane::numGateSteps; ++step)
        EXPECT_EQ (p.gateSteps[step], step % 3 == 0) << step;
}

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
        for (auto* step : processor->inspect().gateStepValues)
            *step = s.value;
        processor->readParameterSnapshot();
        const auto& p = processor->inspect().engine.params;
        EXPECT_EQ (p.stingZone, s.on) << s.value;
        for (int step = 0; step < morvane::numGateSteps; ++step)
            EXPECT_EQ (p.gateSteps[step], s.on) << s.value << " step " << step;
        for (const auto& c : choices)
            EXPECT_EQ (p.*c.field, c.index) << c.id;
    }
}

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

    EXPECT_FALSE (processor->keyboardState.isNoteOnForChannels (0xffff, 60));
    const auto& engine = processor->inspect().engine;
    EXPECT_EQ (engine.params.sampleRate, 96000.0f);
    EXPECT_EQ (engine.scratchLeft.size(), 333u);
    EXPECT_EQ (engine.delayLeft.buffer.size(), 524288u);
    EXPECT_EQ (engine.voices[7].sampleRate, 96000.0f);
    EXPECT_EQ (engine.stings[0].rng.state, 777u);
    for (const auto& voice : engine.voices)
        EXPECT_TRUE (voice.isIdle());
}
