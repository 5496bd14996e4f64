#include "processor/state/UserPresetFixture.h"

#include <gtest/gtest.h>

// Where the user preset store behaves differently on Windows: the shell's own folders, file names that ignore
// case, replacing a file that exists, and names outside the ANSI code page.
#if JUCE_WINDOWS

using namespace morvane_test;

namespace
{
void save (MorvaneProcessor& processor, const juce::String& name, float droneLevel)
{
    setInUnits (processor, "droneLevel", droneLevel);
    ASSERT_TRUE (processor.saveUserPreset (name)) << name;
}

float loaded (MorvaneProcessor& processor, int program)
{
    setInUnits (processor, "droneLevel", 0.0f);
    processor.setCurrentProgram (program);
    return valueInUnits (processor, "droneLevel");
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}
} // namespace

// Save, list, load, delete and the migration, in the user's roaming application data and documents.
TEST_F (UserPresets, WindowsRoundTripInTheShellsFolders)
{
    const auto roaming = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    EXPECT_EQ (roaming.getFileName(), "Roaming");
    EXPECT_EQ (MorvaneProcessor::userPresetFolder().getFullPathName(),
               roaming.getFullPathName() + "\\Kestrane\\Morvane\\Presets");
    EXPECT_EQ (home.legacyFolder().getFullPathName(),
               documents.getFullPathName() + "\\Kestrane Music Company\\WRELL\\Presets");

    write (legacy ("Ash.wrellpreset"), presetWith (0.25f));
    write (legacy ("Bone.wrellpreset"), presetWith (0.5f));
    write (preset ("Bone.wrellpreset"), presetWith (0.75f));

    MorvaneProcessor processor;
    ASSERT_EQ (processor.getUserPresetNames(), juce::StringArray ({"Ash", "Bone"}));
    EXPECT_FALSE (legacy ("Ash.wrellpreset").exists());
    EXPECT_FLOAT_EQ (loaded (processor, 23), 0.25f);
    EXPECT_FLOAT_EQ (loaded (processor, 24), 0.75f);
    EXPECT_TRUE (legacy ("Bone.wrellpreset").existsAsFile()); // the clash stays where it was

    save (processor, "Crypt", 0.125f);
    save (processor, "Crypt", 0.625f); // over the file just written
    EXPECT_EQ (filesInPresetFolder(), juce::StringArray ({"Ash.wrellpreset", "Bone.wrellpreset", "Crypt.wrellpreset"}));
    EXPECT_EQ (processor.getProgramName (processor.getCurrentProgram()), "Crypt");
    EXPECT_FLOAT_EQ (loaded (processor, 25), 0.625f);

    // With the clash gone the legacy file moves over, and the emptied legacy folders go.
    EXPECT_TRUE (processor.deleteUserPreset (24));
    EXPECT_EQ (processor.getUserPresetNames(), juce::StringArray ({"Ash", "Bone", "Crypt"}));
    EXPECT_FLOAT_EQ (loaded (processor, 24), 0.5f);
    EXPECT_FALSE (documents.getChildFile ("Kestrane Music Company").exists());
    EXPECT_TRUE (documents.isDirectory());

    for (const auto* name : {"Crypt", "Bone", "Ash"})
        EXPECT_TRUE (processor.deleteUserPreset (programOf (processor, name))) << name;
    EXPECT_EQ (processor.getNumPrograms(), 23);
    EXPECT_TRUE (filesInPresetFolder().isEmpty());
}

// The names of one file: "dark" is Dark's file, so the editor asks before a save replaces it, and the save
// rewrites that file, which keeps its name. The list never shows one file twice.
TEST_F (UserPresets, WindowsNamesThatDifferOnlyInCaseAreOnePreset)
{
    MorvaneProcessor processor;
    save (processor, "Dark", 0.25f);
    for (const auto* name : {"Dark", "dark", "DARK", " dArK "})
        EXPECT_TRUE (MorvaneProcessor::userPresetExists (name)) << name;
    EXPECT_FALSE (MorvaneProcessor::userPresetExists ("Darker"));

    save (processor, "dark", 0.75f);
    EXPECT_EQ (filesInPresetFolder(), juce::StringArray ("Dark.wrellpreset"));
    EXPECT_EQ (processor.getUserPresetNames(), juce::StringArray ("Dark"));
    EXPECT_EQ (processor.getCurrentProgram(), 23);
    const auto xml = juce::parseXML (preset ("Dark.wrellpreset"));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "dark");
    EXPECT_FLOAT_EQ (loaded (processor, 23), 0.75f);

    // A legacy file of the same name in other letters is the same name too: it waits in the legacy folder.
    write (legacy ("DARK.wrellpreset"), presetWith (0.5f));
    processor.scanUserPresets();
    EXPECT_EQ (processor.getUserPresetNames(), juce::StringArray ("Dark"));
    EXPECT_FLOAT_EQ (loaded (processor, 23), 0.75f);
    EXPECT_TRUE (legacy ("DARK.wrellpreset").existsAsFile());

    // Deleting Dark frees the name; the scan after it moves the legacy file in under its own spelling.
    EXPECT_TRUE (processor.deleteUserPreset (23));
    EXPECT_EQ (processor.getUserPresetNames(), juce::StringArray ("DARK"));
    EXPECT_FLOAT_EQ (loaded (processor, 23), 0.5f);
    EXPECT_FALSE (home.legacyFolder().exists());
}

// Names outside the ANSI code page reach their own files (the narrow calls would make other names of them),
// and the bytes on the disk are the ones written (no text mode: CR LF stays CR LF).
TEST_F (UserPresets, WindowsNamesOutsideTheAnsiCodePage)
{
    const juce::String names[] = {
        juce::CharPointer_UTF8 ("D\xc3\xa4mon"),
        juce::CharPointer_UTF8 ("\xe6\x82\xaa\xe9\xad\x94\xe3\x81\xae\xe5\x9b\x81\xe3\x81\x8d"),
        juce::CharPointer_UTF8 ("\xce\xa9mega \xe2\x88\x9e")};
    write (legacy (names[2] + ".wrellpreset"), presetWith (0.875f));
    MorvaneProcessor processor;
    EXPECT_EQ (processor.getUserPresetNames(), juce::StringArray (names[2]));
    EXPECT_FLOAT_EQ (loaded (processor, 23), 0.875f);
    EXPECT_TRUE (processor.deleteUserPreset (23));

    float level = 0.125f;
    for (const auto& name : names)
    {
        SCOPED_TRACE (name);
        save (processor, name, level);
        save (processor, name, level + 0.0625f);
        const auto file = preset (name + ".wrellpreset");
        EXPECT_TRUE (file.existsAsFile());
        EXPECT_EQ (processor.getProgramName (processor.getCurrentProgram()), name);
        EXPECT_FLOAT_EQ (loaded (processor, programOf (processor, name)), level + 0.0625f);

        const auto data = bytesOf (file);
        const juce::String text (static_cast<const char*> (data.getData()), data.getSize());
        EXPECT_TRUE (text.contains ("?>\r\n\r\n<MORVANE"));
        EXPECT_FALSE (text.contains ("\r\r"));
        level += 0.25f;
    }
    EXPECT_EQ (filesInPresetFolder().size(), 3) << filesInPresetFolder().joinIntoString (", ");

    for (const auto& name : names)
        EXPECT_TRUE (processor.deleteUserPreset (programOf (processor, name))) << name;
    EXPECT_TRUE (filesInPresetFolder().isEmpty()) << filesInPresetFolder().joinIntoString (", ");
}

// A file another program holds open without letting it be replaced: the save fails, and the old file stays
// whole with no temporary file beside it.
TEST_F (UserPresets, WindowsAFileHeldOpenIsNotReplaced)
{
    MorvaneProcessor processor;
    save (processor, "Night", 0.25f);
    const auto before = bytesOf (preset ("Night.wrellpreset"));
    {
        juce::FileInputStream reader (preset ("Night.wrellpreset"));
        ASSERT_TRUE (reader.openedOk());
        setInUnits (processor, "droneLevel", 0.75f);
        EXPECT_FALSE (processor.saveUserPreset ("Night"));
    }
    EXPECT_EQ (bytesOf (preset ("Night.wrellpreset")), before);
    EXPECT_EQ (filesInPresetFolder(), juce::StringArray ("Night.wrellpreset"));
    save (processor, "Night", 0.75f);
    EXPECT_FLOAT_EQ (loaded (processor, 23), 0.75f);
}

// The size and kind checks in Windows' terms: a file of the limit loads, one byte more does not, and a folder
// under a preset's name is neither listed nor taken for one.
TEST_F (UserPresets, WindowsOnlySmallRegularFilesAreLoaded)
{
    constexpr int limit = 1024 * 1024;
    const juce::String head ("<MORVANE><PARAM id=\"droneLevel\" value=\"0.625\"/>");
    const auto atLimit = head + juce::String::repeatedString (" ", limit - head.length() - 10) + "</MORVANE>";
    write (preset ("At Limit.wrellpreset"), atLimit);
    write (preset ("Over Limit.wrellpreset"), atLimit + " ");
    ASSERT_EQ (preset ("At Limit.wrellpreset").getSize(), limit);
    ASSERT_TRUE (preset ("Folder.wrellpreset").createDirectory());

    MorvaneProcessor processor;
    ASSERT_EQ (processor.getUserPresetNames(), juce::StringArray ({"At Limit", "Over Limit"}));
    EXPECT_FLOAT_EQ (loaded (processor, 23), 0.625f);
    setInUnits (processor, "droneLevel", 0.125f);
    processor.setCurrentProgram (24);
    EXPECT_EQ (processor.getCurrentProgram(), 23);
    EXPECT_FLOAT_EQ (valueInUnits (processor, "droneLevel"), 0.125f);

    EXPECT_FALSE (MorvaneProcessor::userPresetExists ("Folder"));
    EXPECT_FALSE (processor.saveUserPreset ("Folder"));
    EXPECT_TRUE (preset ("Folder.wrellpreset").isDirectory());
}

#endif
