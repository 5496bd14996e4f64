/*
 * Checks the processor's program list, which holds the 23 factory programs followed by user
 * presets read from .wrellpreset files in the temporary home's preset folder. The files have to be
 * written before the processor is built, and the tests show user presets numbered from 23 in name
 * order. Out-of-range numbers name and load nothing. Selecting by name moves the current number
 * without loading values. Loading a user file takes direct-child id/value pairs, sets defaults for
 * everything else, and changes nothing when the file cannot be read.
 */
#include "processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <climits>

using namespace morvane_test;

namespace
{
class Programs : public ::testing::Test
{
protected:
    // A failed ASSERT here returns only from this helper, so the calling test carries on after it.
    void writePreset (const juce::String& fileName, const juce::String& text)
    {
        ASSERT_TRUE (home.presetFolder().createDirectory());
        ASSERT_TRUE (home.presetFolder().getChildFile (fileName).replaceWithText (text));
    }

    // Its preset folder is where a newly built processor finds user presets.
    TemporaryHome home;
};
} // namespace

TEST_F (Programs, FactoryNumberingWithoutUserPresets)
{
    MorvaneProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 23);
    EXPECT_EQ (processor.getProgramName (0), "Init (Clean)");
    EXPECT_EQ (processor.getProgramName (22), "Panic Attack");
    // Negative numbers, numbers just past the list and the int extremes all answer with an empty
    // name.
    for (const int index : {23, 24, 1000, -1, INT_MIN, INT_MAX})
        EXPECT_EQ (processor.getProgramName (index), "") << index;
}

TEST_F (Programs, OutOfRangeProgramChangesNothing)
{
    MorvaneProcessor processor;
    processor.setCurrentProgram (4);
    scrambleParameters (processor, 11);
    const auto before = normalisedValues (processor);

    // 23 is one past the last factory program, and no user presets exist here.
    for (const int index : {-1, 23, INT_MIN, INT_MAX})
    {
        processor.setCurrentProgram (index);
        EXPECT_EQ (processor.getCurrentProgram(), 4) << index;
        EXPECT_EQ (normalisedValues (processor), before) << index;
    }
}

// With user presets listed, the first number past the list and the one after it name nothing and load nothing,
// and a name nothing has (the one such numbers answer with) selects nothing.
TEST_F (Programs, CallsAtTheProgramCountAndOnePast)
{
    writePreset ("Alpha.wrellpreset", "<MORVANE><PARAM id=\"droneLevel\" value=\"0.25\"/></MORVANE>");
    writePreset ("Omega.wrellpreset", "<MORVANE><PARAM id=\"droneLevel\" value=\"0.75\"/></MORVANE>");
    // Built after both files exist: 23 factory programs plus Alpha at 23 and Omega at 24 gives a
    // count of 25.
    MorvaneProcessor processor;
    const int count = processor.getNumPrograms();
    ASSERT_EQ (count, 25);
    EXPECT_EQ (processor.getProgramName (count - 1), "Omega");
    EXPECT_EQ (processor.getProgramName (count), "");
    EXPECT_EQ (processor.getProgramName (count + 1), "");

    processor.setCurrentProgram (count - 1);
    ASSERT_EQ (processor.getCurrentProgram(), count - 1);
    EXPECT_FLOAT_EQ (valueInUnits (processor, "droneLevel"), 0.75f);
    scrambleParameters (processor, 4);
    const auto before = normalisedValues (processor);

    for (const int index : {count, count + 1})
    {
        SCOPED_TRACE (index);
        processor.setCurrentProgram (index);
        EXPECT_EQ (processor.getCurrentProgram(), count - 1);
        EXPECT_EQ (normalisedValues (processor), before);
    }

    // The empty name, which is what numbers past the list answer with, must not match anything, so
    // the program stays at 24.
    processor.selectProgramByName ("");
    EXPECT_EQ (processor.getCurrentProgram(), count - 1);
    // Alpha becomes the current program (23) while the values it would load, droneLevel 0.25, are
    // not applied.
    processor.selectProgramByName ("Alpha");
    EXPECT_EQ (processor.getCurrentProgram(), 23);
    EXPECT_EQ (normalisedValues (processor), before);
}

TEST_F (Programs, GateStepsSurviveEveryFactoryChange)
{
    MorvaneProcessor processor;
    for (int step = 0; step < morvane::numGateSteps; ++step)
        setInUnits (processor, morvane::gateStepId (step), step % 3 == 0 ? 1.0f : 0.0f);
    setInUnits (processor, "gateDepth", 0.6f);
    setInUnits (processor, "gateRate", 2.0f);

    // Programs 5 and 6 set gateRate, and the last, 13, is "Dungeon".
    for (const int program : {5, 0, 22, 6, 1, 13})
    {
        processor.setCurrentProgram (program);
        for (int step = 0; step < morvane::numGateSteps; ++step)
            EXPECT_EQ (valueInUnits (processor, morvane::gateStepId (step)), step % 3 == 0 ? 1.0f : 0.0f)
                << "program " << program << " step " << step;
    }

    // The last one, "Dungeon", sets neither gate control, so both are back at their defaults.
    EXPECT_FLOAT_EQ (valueInUnits (processor, "gateDepth"), 0.0f);
    // 1.0 is the choice index gateRate defaults to, in units.
    EXPECT_FLOAT_EQ (valueInUnits (processor, "gateRate"), 1.0f);
}

TEST_F (Programs, ChangeProgramNameDoesNothing)
{
    writePreset ("Mine.wrellpreset", "<MORVANE/>");
    MorvaneProcessor processor;
    // Tried on both a factory and a user program, to show that neither kind of name changes.
    processor.changeProgramName (0, "Renamed");
    processor.changeProgramName (23, "Renamed");
    EXPECT_EQ (processor.getProgramName (0), "Init (Clean)");
    EXPECT_EQ (processor.getProgramName (23), "Mine");
    // The user preset's file keeps its name on disk as well.
    EXPECT_TRUE (home.presetFolder().getChildFile ("Mine.wrellpreset").existsAsFile());
}

TEST_F (Programs, SelectByNameTakesTheLastMatchAndLoadsNothing)
{
    // A second user preset whose name differs only in case, where file names keep case; on Windows the two
    // names are one file (and one preset).
    const bool twoFiles = juce::File::areFileNamesCaseSensitive();
    writePreset ("Unease.wrellpreset", "<MORVANE/>");
    if (twoFiles)
        writePreset ("unease.wrellpreset", "<MORVANE/>");
    MorvaneProcessor processor;
    // 23 factory programs plus one or two user presets.
    ASSERT_EQ (processor.getNumPrograms(), twoFiles ? 25 : 24);
    scrambleParameters (processor, 3);
    const auto before = normalisedValues (processor);

    // The factory program 1 and a user preset share this name. The result must land on a user
    // slot, and either slot is allowed, because the order of "Unease" and "unease" is not pinned
    // down.
    processor.selectProgramByName ("Unease");
    const auto selected = processor.getCurrentProgram();
    EXPECT_GE (selected, 23);
    EXPECT_EQ (processor.getProgramName (selected), "Unease");

    processor.selectProgramByName ("Heartbeat");
    // An exact whole-name match: 21, not "Heartbeat Gate" at 5.
    EXPECT_EQ (processor.getCurrentProgram(), 21);

    processor.selectProgramByName ("No Such Program");
    EXPECT_EQ (processor.getCurrentProgram(), 21);
    // Matching is case-sensitive, so "heartbeat" finds nothing and the number stays at 21.
    processor.selectProgramByName ("heartbeat");
    EXPECT_EQ (processor.getCurrentProgram(), 21);

    // None of the selections above loaded values.
    EXPECT_EQ (normalisedValues (processor), before);
}

TEST_F (Programs, UserPresetSetsListedValuesAndDefaultsForTheRest)
{
    // Any root tag, other element names and extra elements are fine; only "id" and "value" count.
    writePreset ("Crypt.wrellpreset", "<?xml version=\"1.0\"?>\n"
                                      "<SOMETHING presetName=\"ignored\">\n"
                                      "  <PARAM id=\"droneLevel\" value=\"0.125\"/>\n"
                                      "  <OTHER id=\"cutoff\" value=\"440\"/>\n"
                                      "  <PARAM id=\"cutoff\" value=\"9999\"/>\n"
                                      "  <PARAM id=\"attack\"/>\n"
                                      "  <PARAM id=\"release\" value=\"1e9\"/>\n"
                                      "  <PARAM id=\"gateRate\" value=\"2.6\"/>\n"
                                      "  <PARAM id=\"gate0\" value=\"0\"/>\n"
                                      "  <PARAM id=\"gate1\" value=\"1\"/>\n"
                                      "  <PARAM id=\"RESONANCE\" value=\"0.9\"/>\n"
                                      "  <PARAM id=\"noSuchParameter\" value=\"0.5\"/>\n"
                                      "  <PARAM id=\"sustain\" value=\"loud\"/>\n"
                                      "  <PARAM id=\"wobble\" value=\"nan\"/>\n"
                                      "  <EXTRA><PARAM id=\"ringMix\" value=\"0.9\"/></EXTRA>\n"
                                      "</SOMETHING>\n");
    // Built after the file exists, so the file is listed at 23.
    MorvaneProcessor processor;
    ASSERT_EQ (processor.getProgramName (23), "Crypt");
    scrambleParameters (processor, 5);

    processor.setCurrentProgram (23);
    EXPECT_EQ (processor.getCurrentProgram(), 23);

    EXPECT_FLOAT_EQ (valueInUnits (processor, "droneLevel"), 0.125f);
    EXPECT_FLOAT_EQ (valueInUnits (processor, "cutoff"), 440.0f); // first child with the id wins
    EXPECT_FLOAT_EQ (valueInUnits (processor, "attack"), 0.001f); // no value: 0, snapped to the range
    EXPECT_FLOAT_EQ (valueInUnits (processor, "release"), 15.0f); // clamped to the top
    EXPECT_FLOAT_EQ (valueInUnits (processor, "gateRate"), 3.0f); // snapped to a whole choice
    EXPECT_FLOAT_EQ (valueInUnits (processor, "gate0"), 0.0f);    // user presets do carry gate steps
    EXPECT_FLOAT_EQ (valueInUnits (processor, "gate1"), 1.0f);
    EXPECT_FLOAT_EQ (valueInUnits (processor, "sustain"), 0.0f);    // text that is no number reads as 0
    EXPECT_FLOAT_EQ (valueInUnits (processor, "wobble"), 0.0f);     // and so does "nan"
    EXPECT_FLOAT_EQ (valueInUnits (processor, "resonance"), 0.25f); // ids are case-sensitive: default
    EXPECT_FLOAT_EQ (valueInUnits (processor, "ringMix"), 0.0f);    // only direct children count: default

    // Every parameter without an element has its default, the gate steps included.
    EXPECT_FLOAT_EQ (valueInUnits (processor, "metalLevel"), 0.4f);
    EXPECT_FLOAT_EQ (valueInUnits (processor, "outputDb"), -6.0f);
    // The gate steps absent from the file go back to the default pattern rather than keeping the
    // scrambled values.
    EXPECT_EQ (valueInUnits (processor, "gate2") > 0.5f, morvane::defaultGatePattern[2]);
    EXPECT_EQ (valueInUnits (processor, "gate3") > 0.5f, morvane::defaultGatePattern[3]);
}

TEST_F (Programs, UnreadableUserPresetChangesNothing)
{
    // A tag that is never closed.
    writePreset ("Broken.wrellpreset", "<MORVANE><PARAM id=\"droneLevel\" value=\"0.1\"");
    writePreset ("Empty.wrellpreset", "");
    writePreset ("Prose.wrellpreset", "just some words");
    // Nesting 100000 levels deep.
    writePreset ("Deep.wrellpreset", "<MORVANE><PARAM id=\"droneLevel\" value=\"0.1\"/>" +
                                         juce::String::repeatedString ("<x>", 100000) +
                                         juce::String::repeatedString ("</x>", 100000) + "</MORVANE>");
    writePreset ("Twice.wrellpreset", "<MORVANE><PARAM id=\"droneLevel\" value=\"0.1\" value=\"0.2\"/></MORVANE>");
    // Readable, but deleted below after the list has been built.
    writePreset ("Gone.wrellpreset", "<MORVANE><PARAM id=\"droneLevel\" value=\"0.1\"/></MORVANE>");
    MorvaneProcessor processor;
    // All six files are listed when the processor is built, whatever their content: 23 + 6 = 29.
    ASSERT_EQ (processor.getNumPrograms(), 29);
    // The slot for Gone stays in the list, so loading it finds no file.
    ASSERT_TRUE (home.presetFolder().getChildFile ("Gone.wrellpreset").deleteFile());

    processor.setCurrentProgram (3);
    scrambleParameters (processor, 8);
    const auto before = normalisedValues (processor);

    // Each of the six user slots must leave program 3 and its scrambled values as they were.
    for (int index = 23; index < 29; ++index)
    {
        processor.setCurrentProgram (index);
        EXPECT_EQ (processor.getCurrentProgram(), 3) << processor.getProgramName (index);
        EXPECT_EQ (normalisedValues (processor), before) << processor.getProgramName (index);
    }
}

// A preset file from elsewhere must not make the processor read other files through a document type.
TEST_F (Programs, UserPresetNeverFollowsADocumentType)
{
    // Defines the entity that the preset below refers to.
    writePreset ("values.dtd", "<!ENTITY level \"0.625\">");
    writePreset ("Remote.wrellpreset", "<?xml version=\"1.0\"?>\n"
                                       "<!DOCTYPE MORVANE SYSTEM \"values.dtd\">\n"
                                       "<MORVANE><PARAM id=\"droneLevel\" value=\"&level;\"/></MORVANE>\n");
    MorvaneProcessor processor;
    processor.setCurrentProgram (23);
    EXPECT_EQ (processor.getCurrentProgram(), 23);
    // 0 rather than 0.625 shows that the entity was not taken from values.dtd, and the value read
    // as no number.
    EXPECT_FLOAT_EQ (valueInUnits (processor, "droneLevel"), 0.0f);
}
