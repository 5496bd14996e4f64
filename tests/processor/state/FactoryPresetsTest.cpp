/*
 * Checks the factory preset table against a hand-kept list of names, entry counts and value sums,
 * and against the live processor's parameters. Each entry must name a real parameter once, never a
 * gate step or one of five excluded ids, and hold a value its range leaves unchanged when snapped.
 * Loading each program is then checked against the table: listed values are set, every other
 * parameter goes to its default, and the gate steps keep what they held. A new processor must
 * start on program 0 with Init's values.
 */
#include "processor/ProcessorTestSupport.h"

#include "processor/state/FactoryPresets.h"

#include <gtest/gtest.h>

#include <set>

using namespace morvane_test;

namespace
{
// One row per preset, in table order; row i is compared with table entry i, so adding or moving a
// preset means editing this list at the same place.
struct ExpectedPreset
{
    const char* name;
    // The number of id/value entries. "Unease" lists none, so loading it must set every non-gate
    // parameter to its default.
    size_t pairs;
    double sumOfValues; // catches a value lost or mistyped in the table
};

// Names, sizes and value sums as the sound designers' list gives them.
const ExpectedPreset expectedPresets[] = {
    {"Init (Clean)", 21, 16003.85},      {"Unease", 0, 0.0},
    {"Basement Hum", 8, 701.85},         {"Bowed Morgue", 8, 4.92},
    {"Whispers Behind You", 8, 6003.35}, {"Heartbeat Gate", 8, 902.96},
    {"Asylum Pulse", 8, 50.0},           {"Total Wrell", 8, 12.85},
    {"Shock Stabs", 9, 5.455},           {"Broken Piano", 15, 9005.522},
    {"Demonic Whispers", 15, 12007.7},   {"Haunted Parlor", 15, 8006.802},
    {"Rusty Chains", 15, 14005.98},      {"Dungeon", 14, 5009.95},
    {"Twisted Strings", 15, 9007.73},    {"Funeral Bells", 16, 9014.752},
    {"Hell's Bells", 15, 12015.022},     {"Church Bells (Clean)", 15, 16013.252},
    {"Satanic Strings", 26, 6546.62},    {"Ghost Piano", 15, 9005.852},
    {"Demented Organ", 15, 12006.98},    {"Heartbeat", 16, 3067.01},
    {"Panic Attack", 16, 4095.21},
};

// A step is any id starting with "gate" except the two gate controls, so "gate4" counts as a step
// and "gateRate" does not.
bool isGateStep (const juce::String& id) { return id.startsWith ("gate") && id != "gateDepth" && id != "gateRate"; }

// Linear search in which the first entry with the id wins. When the id is absent it returns 0 with
// listed false, so callers must test listed before trusting the value.
float listedValue (const morvane::FactoryPreset& preset, const juce::String& id, bool& listed)
{
    for (const auto& entry : preset.values)
    {
        if (id == entry.id)
        {
            listed = true;
            return entry.value;
        }
    }
    listed = false;
    return 0.0f;
}

void expectNearInUnits (float actual, float expected)
{
    // The tolerance scales with the expected value: for 16000 it allows 0.16, while for 0.05 it
    // falls back to the floor of 1e-5.
    EXPECT_NEAR (actual, expected, 1.0e-5f * std::max (1.0f, std::abs (expected)));
}
} // namespace

TEST (FactoryPresets, TableMatchesTheList)
{
    const auto& table = morvane::factoryPresets();
    // Checked before the sizes are compared, so a preset added to the table fails here even if the
    // expected list grew with it.
    ASSERT_EQ (morvane::getNumFactoryPresets(), 23);
    ASSERT_EQ (table.size(), std::size (expectedPresets));
    // The same address on a second call shows factoryPresets hands back one shared table rather
    // than building a new one each time.
    EXPECT_EQ (&table, &morvane::factoryPresets());

    for (size_t i = 0; i < table.size(); ++i)
    {
        SCOPED_TRACE (expectedPresets[i].name);
        EXPECT_STREQ (table[i].name, expectedPresets[i].name);
        EXPECT_EQ (table[i].values.size(), expectedPresets[i].pairs);
        double sum = 0.0;
        for (const auto& entry : table[i].values)
            sum += static_cast<double> (entry.value);
        EXPECT_NEAR (sum, expectedPresets[i].sumOfValues, 1.0e-3);
    }
}

TEST (FactoryPresets, EveryValueIsLegalForItsParameter)
{
    MorvaneProcessor processor;
    // Ids that no factory preset may list. Loading any program therefore puts these at their
    // defaults, which matches outputDb reading -6 after Init below.
    const std::set<juce::String> neverListed{"distTone", "delayFeedback", "stingType", "stingZone", "outputDb"};

    for (const auto& preset : morvane::factoryPresets())
    {
        SCOPED_TRACE (preset.name);
        std::set<juce::String> seen;
        for (const auto& entry : preset.values)
        {
            SCOPED_TRACE (entry.id);
            auto* p = processor.parameters.getParameter (entry.id);
            ASSERT_NE (p, nullptr);
            EXPECT_TRUE (seen.insert (entry.id).second) << "listed twice";
            EXPECT_FALSE (isGateStep (entry.id));
            EXPECT_EQ (neverListed.count (entry.id), 0u);
            // snapToLegalValue returns its argument unchanged only when the value lies inside the
            // range and on its step, so a stored value that would shift on loading fails here.
            EXPECT_EQ (p->getNormalisableRange().snapToLegalValue (entry.value), entry.value);
        }
    }
}

TEST (FactoryPresets, ChoiceValuesSelectTheNamedChoice)
{
    MorvaneProcessor processor;
    const struct
    {
        int program;
        const char* id;
        const char* choice;
    } cases[] = {
        {5, "gateRate", "1/8"},
        {6, "gateRate", "1/16T"},
        {6, "delayTime", "1/16"},
        {18, "distType", "Tube"},
    };

    for (const auto& c : cases)
    {
        // Program numbers are table indices: 5 is "Heartbeat Gate", 6 "Asylum Pulse" and 18
        // "Satanic Strings".
        processor.setCurrentProgram (c.program);
        // The cast gives null for a parameter that is not a choice, and the ASSERT then ends the
        // test before the pointer is dereferenced.
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter (c.id));
        ASSERT_NE (choice, nullptr);
        EXPECT_EQ (choice->getCurrentChoiceName(), c.choice) << c.program << " " << c.id;
    }
}

// Every preset, applied over values that are all away from their defaults, gives exactly its listed values,
// the defaults everywhere else, and leaves the gate steps alone.
TEST (FactoryPresets, ApplyingGivesListedValuesAndDefaultsElsewhere)
{
    MorvaneProcessor processor;
    const auto& table = morvane::factoryPresets();

    for (int index = 0; index < static_cast<int> (table.size()); ++index)
    {
        const auto& preset = table[static_cast<size_t> (index)];
        SCOPED_TRACE (preset.name);

        // A different seed per preset, so each load starts from different values.
        scrambleParameters (processor, index + 1);
        const auto before = normalisedValues (processor);
        processor.setCurrentProgram (index);
        EXPECT_EQ (processor.getCurrentProgram(), index);

        const auto parameters = rangedParameters (processor);
        // The before[i] comparison relies on normalisedValues and rangedParameters listing the
        // parameters in the same order.
        ASSERT_EQ (parameters.size(), 71u);
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            auto& p = *parameters[i];
            const auto id = p.getParameterID();
            SCOPED_TRACE (id);
            bool listed = false;
            const auto value = listedValue (preset, id, listed);

            if (isGateStep (id))
                EXPECT_EQ (p.getValue(), before[i]);
            else if (listed)
                expectNearInUnits (valueInUnits (p), value);
            else
                expectNearInUnits (valueInUnits (p), defaultInUnits (p));
        }
    }
}

TEST (FactoryPresets, NewProcessorHoldsInitOverDefaults)
{
    MorvaneProcessor processor;
    // Construction alone selects Init as program 0.
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Init (Clean)");

    // Spot values that differ from the defaults, and two that Init leaves alone.
    EXPECT_FLOAT_EQ (valueInUnits (processor, "cutoff"), 16000.0f);
    EXPECT_FLOAT_EQ (valueInUnits (processor, "attack"), 0.05f);
    EXPECT_FLOAT_EQ (valueInUnits (processor, "release"), 0.5f);
    EXPECT_FLOAT_EQ (valueInUnits (processor, "wrell"), 0.0f);
    EXPECT_FLOAT_EQ (valueInUnits (processor, "morvane"), 0.0f);
    EXPECT_FLOAT_EQ (valueInUnits (processor, "metalResonance"), 0.7f);
    EXPECT_FLOAT_EQ (valueInUnits (processor, "outputDb"), -6.0f);

    // The steps are compared as on or off, using 0.5 as the threshold, against the default
    // pattern.
    for (int step = 0; step < morvane::numGateSteps; ++step)
        EXPECT_EQ (valueInUnits (processor, morvane::gateStepId (step)) > 0.5f,
                   morvane::defaultGatePattern[static_cast<size_t> (step)]);
}
