/*
 * Checks the processor's parameter layout against the tests' own list: count, order, ids, names,
 * units, kinds, ranges, defaults, skew, clamping and choice names. It also checks that switches
 * settle on off or on through setValue, the engine snapshot, the saved state and a restore. Each
 * test builds its own MorvaneProcessor, so no state carries over between tests.
 */
#include "engine/SynthEngine.h"
#include "processor/ExpectedParameterOrder.h"
#include "processor/MorvaneProcessor.h"
#include "processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace
{
using morvane_test::expectedOrder;

// Throws rather than returning null, so a missing id fails the test with its name instead of
// dereferencing nothing.
juce::RangedAudioParameter& parameter (MorvaneProcessor& processor, const char* id)
{
    auto* p = processor.parameters.getParameter (id);
    if (p == nullptr)
        throw std::runtime_error (std::string ("missing parameter ") + id);
    return *p;
}

// Returns the plain value the tree holds (a choice's index, a switch's 0 or 1), not the normalised
// value.
float raw (MorvaneProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}
} // namespace

TEST (ParameterLayout, HostSeesEveryParameterInOrderWithNameAndUnit)
{
    MorvaneProcessor processor;
    const auto& params = processor.getParameters();
    const auto& expected = expectedOrder();
    // Both lists are pinned at 71 first, so the per-index reads below stay inside each of them.
    ASSERT_EQ (params.size(), 71);
    ASSERT_EQ (expected.size(), 71u);

    std::set<juce::String> ids;
    int floats = 0, choices = 0, bools = 0;
    for (int i = 0; i < params.size(); ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        SCOPED_TRACE (expected[(size_t) i].id);
        EXPECT_EQ (p->getParameterID(), expected[(size_t) i].id);
        EXPECT_EQ (p->getName (100), expected[(size_t) i].name);
        EXPECT_EQ (p->getLabel(), expected[(size_t) i].unit);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_TRUE (p->isAutomatable());
        ids.insert (p->getParameterID());
        floats += dynamic_cast<juce::AudioParameterFloat*> (p) != nullptr;
        choices += dynamic_cast<juce::AudioParameterChoice*> (p) != nullptr;
        bools += dynamic_cast<juce::AudioParameterBool*> (p) != nullptr;
    }
    EXPECT_EQ (ids.size(), 71u);
    // 50 + 4 + 17 = 71, so every parameter is exactly one of the three kinds.
    EXPECT_EQ (floats, 50);
    EXPECT_EQ (choices, 4);
    EXPECT_EQ (bools, 17);
}

TEST (ParameterLayout, DefaultsInParameterUnitsAndNormalisedTerms)
{
    MorvaneProcessor processor;
    struct Case
    {
        const char* id;
        float plain;
        float normalised;
    };
    // Normalised defaults follow each range's skew. delayFeedback is linear over 0 to 0.95, so
    // 0.45 sits at 0.45 / 0.95 ≈ 0.4737, and outputDb's -6 in -36 to 6 sits at 30 / 42 ≈ 0.7143.
    // decay's 1.0 lands exactly on 0.5.
    const Case cases[] = {
        {"cutoff", 2500.0f, 0.6099f},  {"heartRate", 70.0f, 0.4406f}, {"attack", 1.2f, 0.5589f},
        {"decay", 1.0f, 0.5f},         {"release", 3.0f, 0.5750f},    {"ringFreq", 120.0f, 0.4703f},
        {"outputDb", -6.0f, 0.7143f},  {"droneLevel", 0.8f, 0.8f},    {"delayFeedback", 0.45f, 0.45f / 0.95f},
        {"symphonyTwist", 0.3f, 0.3f}, {"distMix", 1.0f, 1.0f},       {"stingLevel", 0.8f, 0.8f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto& p = parameter (processor, c.id);
        EXPECT_FLOAT_EQ (p.convertFrom0to1 (p.getDefaultValue()), c.plain);
        EXPECT_NEAR (p.getDefaultValue(), c.normalised, 0.00005f);
    }

    // Choices hold their index as the raw value: index 1 reads as 1/16 for gateRate and as 1/8.
    // for delayTime, and index 0 gives the first name.
    EXPECT_FLOAT_EQ (raw (processor, "gateRate"), 1.0f);
    EXPECT_FLOAT_EQ (raw (processor, "delayTime"), 1.0f);
    EXPECT_FLOAT_EQ (raw (processor, "distType"), 0.0f);
    EXPECT_FLOAT_EQ (raw (processor, "stingType"), 0.0f);
    EXPECT_EQ (parameter (processor, "gateRate").getCurrentValueAsText(), "1/16");
    EXPECT_EQ (parameter (processor, "delayTime").getCurrentValueAsText(), "1/8.");
    EXPECT_EQ (parameter (processor, "distType").getCurrentValueAsText(), "Tube");
    EXPECT_EQ (parameter (processor, "stingType").getCurrentValueAsText(), "Slam");
    EXPECT_FLOAT_EQ (raw (processor, "stingZone"), 1.0f);
}

TEST (ParameterLayout, GateStepsDefaultToTheirPatternAndFollowThroughThePointers)
{
    MorvaneProcessor processor;
    // The same on/off order as the pattern string in the expected list.
    const bool pattern[16] = {true, false, true,  true, false, true, false, true,
                              true, false, false, true, false, true, true,  false};
    for (int i = 0; i < 16; ++i)
    {
        SCOPED_TRACE (i);
        const auto id = "gate" + std::to_string (i);
        EXPECT_EQ (raw (processor, id.c_str()) > 0.5f, pattern[i]);
        ASSERT_NE (processor.inspect().gateStepValues[(size_t) i], nullptr);
        // The processor's step pointer must be the tree's own atomic, not a copy; setting gate3
        // below shows the change arriving through that pointer.
        EXPECT_EQ (processor.inspect().gateStepValues[(size_t) i], processor.parameters.getRawParameterValue (id));
    }

    parameter (processor, "gate3").setValueNotifyingHost (0.0f);
    EXPECT_FLOAT_EQ (processor.inspect().gateStepValues[3]->load(), 0.0f);
}

// A host may send a switch any normalised value. Whatever it sends, the switch, the engine, the saved state and
// a restore must all agree on off or on (at least a half is on), and the switch must never hold the value
// in between: a restore that finds the tree already at 0 or 1 would leave it there.
TEST (ParameterLayout, SwitchesHoldOnlyOffOrOn)
{
    // Exactly a half is on and the float just below it is off. Values outside 0 to 1 go to the
    // nearer side, and NaN reads as off.
    const struct
    {
        float sent;
        float held;
    } cases[] = {
        {0.3f, 0.0f},
        {0.49999997f, 0.0f},
        {1.0e-6f, 0.0f},
        {0.5f, 1.0f},
        {0.7f, 1.0f},
        {0.99999994f, 1.0f},
        {0.0f, 0.0f},
        {1.0f, 1.0f},
        {-0.25f, 0.0f},
        {1.75f, 1.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };

    MorvaneProcessor processor;
    int switches = 0;
    for (const auto& spec : morvane::parameterTable)
    {
        if (spec.kind != morvane::ParameterKind::toggle)
            continue;
        ++switches;
        auto& p = parameter (processor, spec.id);
        auto& asHostSees = static_cast<juce::AudioProcessorParameter&> (p);
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (spec.id) + " sent " + juce::String (c.sent, 9).toStdString());
            // Each case first puts the switch on the side opposite its expected result, so the
            // call under test is a real change and not a repeat of the value already held.
            const auto otherSide = c.held > 0.5f ? 0.0f : 1.0f;

            // The plain call a wrapper makes, without telling anyone.
            asHostSees.setValue (otherSide);
            asHostSees.setValue (c.sent);
            EXPECT_EQ (p.getValue(), c.held);

            // As the VST3 client hands on a host's change, from the controller or inside a block.
            p.setValueNotifyingHost (otherSide);
            p.setValueNotifyingHost (c.sent);
            EXPECT_EQ (p.getValue(), c.held);
            EXPECT_EQ (raw (processor, spec.id), c.held);
            EXPECT_EQ (p.getText (p.getValue(), 16), c.held > 0.5f ? "On" : "Off");
            processor.readParameterSnapshot();
            const auto& heard = processor.inspect().engine.params;
            // Gate steps have no flag member of their own; they are read from the snapshot's
            // gateSteps at their index.
            const bool on = spec.field.flag != nullptr ? heard.*spec.field.flag : heard.gateSteps[spec.field.gateStep];
            EXPECT_EQ (on, c.held > 0.5f);

            const auto saved = morvane_test::stateOf (processor);
            const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
            ASSERT_NE (xml, nullptr);
            const auto* entry = xml->getChildByAttribute ("id", spec.id);
            ASSERT_NE (entry, nullptr);
            EXPECT_EQ (entry->getDoubleAttribute ("value", -1.0), c.held);

            // Changed to another value on the same side, then restored: back to exactly what was saved.
            p.setValueNotifyingHost (c.held > 0.5f ? 0.8f : 0.2f);
            processor.setStateInformation (saved.getData(), (int) saved.getSize());
            EXPECT_EQ (p.getValue(), c.held);
            EXPECT_EQ (raw (processor, spec.id), c.held);
        }
    }
    // 17 toggles in the table, the same count the layout test finds as bool parameters.
    EXPECT_EQ (switches, 17);
}

TEST (ParameterLayout, SkewCentresSitAtHalfway)
{
    MorvaneProcessor processor;
    struct Case
    {
        const char* id;
        float normalised;
        float plain;
        float tolerance;
    };
    // Normalised 0.5 lands on each range's skew centre: cutoff 1200 Hz, release 2 s, ringFreq 150
    // Hz. outputDb is linear, so 0.5 gives its plain midpoint, (-36 + 6) / 2 = -15. The two end
    // cases need exactly 40 and 16000.
    const Case cases[] = {
        {"heartRate", 0.5f, 80.0f, 0.001f}, {"cutoff", 0.5f, 1200.0f, 0.05f},   {"attack", 0.5f, 0.8f, 0.0001f},
        {"decay", 0.5f, 1.0f, 0.0001f},     {"release", 0.5f, 2.0f, 0.0001f},   {"ringFreq", 0.5f, 150.0f, 0.01f},
        {"cutoff", 0.25f, 124.3f, 0.05f},   {"ringFreq", 0.25f, 15.54f, 0.01f}, {"outputDb", 0.5f, -15.0f, 0.0001f},
        {"cutoff", 0.0f, 40.0f, 0.0f},      {"cutoff", 1.0f, 16000.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + " at " + std::to_string (c.normalised));
        EXPECT_NEAR (parameter (processor, c.id).convertFrom0to1 (c.normalised), c.plain, c.tolerance);
    }
}

TEST (ParameterLayout, ValuesOutsideTheRangeAreClampedAndNeverSnapped)
{
    MorvaneProcessor processor;
    struct Case
    {
        const char* id;
        float requested;
        float stored;
    };
    const Case cases[] = {
        {"delayFeedback", 1.0f, 0.95f},   {"outputDb", -40.0f, -36.0f}, {"outputDb", 10.0f, 6.0f},
        {"cutoff", 20.0f, 40.0f},         {"droneLevel", -0.5f, 0.0f},  {"droneLevel", 0.123456f, 0.123456f},
        {"cutoff", 1234.567f, 1234.567f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto& p = parameter (processor, c.id);
        p.setValueNotifyingHost (p.convertTo0to1 (c.requested));
        // The tolerance is 1e-5 of the stored value. A request off the range must be pinned to the
        // range's end, and an in-range value like 1234.567 must come back without being rounded to
        // any step.
        EXPECT_NEAR (raw (processor, c.id), c.stored, std::abs (c.stored) * 1.0e-5f);
    }
}

TEST (ParameterLayout, EveryRangeAndDefaultAsListed)
{
    MorvaneProcessor processor;
    const auto& params = processor.getParameters();
    const auto& expected = expectedOrder();
    ASSERT_EQ (params.size(), static_cast<int> (expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& e = expected[i];
        SCOPED_TRACE (e.id);
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[static_cast<int> (i)]);
        ASSERT_NE (p, nullptr);
        const auto& range = p->getNormalisableRange();
        // Range ends are compared exactly against the list, with no tolerance.
        EXPECT_EQ (range.start, e.minimum);
        EXPECT_EQ (range.end, e.maximum);
        // The tolerance is relative, so a default of 0 must come back as exactly 0.
        EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), e.defaultValue, std::abs (e.defaultValue) * 1.0e-6f);
    }
}

TEST (ParameterLayout, ChoiceNamesInTheirOrder)
{
    MorvaneProcessor processor;
    for (const auto& c : morvane_test::expectedChoices())
    {
        SCOPED_TRACE (c.id);
        auto* p = dynamic_cast<juce::AudioParameterChoice*> (&parameter (processor, c.id));
        ASSERT_NE (p, nullptr);
        // The size is asserted first, so the name loop below stays inside the choices array.
        ASSERT_EQ (p->choices.size(), static_cast<int> (c.names.size()));
        for (size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ (p->choices[static_cast<int> (i)], c.names[i]);
    }
}
