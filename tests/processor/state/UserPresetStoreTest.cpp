#include "processor/state/UserPresetFixture.h"

#include <gtest/gtest.h>

#if !JUCE_WINDOWS
#include <fstream>
#include <string>
#include <sys/stat.h>
#endif

using namespace morvane_test;

TEST_F (UserPresets, FoldersComeFromHome)
{
    EXPECT_EQ (MorvaneProcessor::userPresetFolder(), home.presetFolder());
    EXPECT_EQ (MorvaneProcessor::userPresetFile (" Night "), home.presetFolder().getChildFile ("Night.wrellpreset"));

    // Building a processor with no legacy folder creates nothing.
    MorvaneProcessor processor;
    EXPECT_FALSE (home.presetFolder().exists());
    EXPECT_EQ (processor.getNumPrograms(), 23);
}

TEST_F (UserPresets, SaveTrimsAndDropsIllegalCharacters)
{
    const struct
    {
        const char* typed;
        const char* fileStem;
        const char* presetName;
    } cases[] = {
        {"  Night \t", "Night", "Night"},
        {"a/b:c", "abc", "a/b:c"},
        {"What? \"Fear\" <me>", "What Fear me", "What? \"Fear\" <me>"},
        {"Unease", "Unease", "Unease"},
        // What is left once the characters are gone is trimmed again.
        {"Is it ?", "Is it", "Is it ?"},
        {"Pad #", "Pad", "Pad #"},
        {"# Low", "Low", "# Low"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        MorvaneProcessor processor;
        setInUnits (processor, "droneLevel", 0.375f);
        ASSERT_TRUE (processor.saveUserPreset (c.typed));

        const auto file = preset (juce::String (c.fileStem) + ".wrellpreset");
        ASSERT_TRUE (file.existsAsFile());
        const auto xml = juce::parseXML (file);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("presetName"), c.presetName);

        EXPECT_TRUE (processor.getUserPresetNames().contains (c.fileStem));
        EXPECT_EQ (processor.getProgramName (processor.getCurrentProgram()), c.fileStem);
        EXPECT_GE (processor.getCurrentProgram(), 23); // a user "Unease" wins over the factory one
        EXPECT_TRUE (MorvaneProcessor::userPresetExists (c.typed));

        // The current values need no loading; loading them again gives the same.
        processor.setCurrentProgram (0);
        processor.selectProgramByName (c.fileStem);
        setInUnits (processor, "droneLevel", 0.5f);
        processor.setCurrentProgram (processor.getCurrentProgram());
        EXPECT_FLOAT_EQ (valueInUnits (processor, "droneLevel"), 0.375f);

        // And it deletes under the name it is listed with.
        EXPECT_TRUE (processor.deleteUserPreset (processor.getCurrentProgram()));
        EXPECT_FALSE (file.exists());
    }
}

TEST_F (UserPresets, FileFormat)
{
    MorvaneProcessor processor;
    ASSERT_TRUE (processor.saveUserPreset ("Night"));
    const auto text = preset ("Night.wrellpreset").loadFileAsString();

    EXPECT_TRUE (
        text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<MORVANE presetName=\"Night\">\r\n"));
    EXPECT_TRUE (text.endsWith ("\r\n</MORVANE>\r\n"));

    juce::StringArray lines;
    lines.addTokens (text.trimEnd(), "\n", "");
    ASSERT_EQ (lines.size(), 3 + 71 + 1);
    int index = 3;
    for (const auto& child : processor.parameters.state)
    {
        const auto& line = lines[index++];
        EXPECT_TRUE (line.endsWith ("\r")) << line;
        EXPECT_TRUE (line.startsWith ("  <PARAM id=\"" + child.getProperty ("id").toString() + "\" value=\"")) << line;
    }

    // After a restored state the root carries its attributes first, and the name last.
    processor.setCurrentProgram (2);
    const auto blob = stateOf (processor);
    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    ASSERT_TRUE (processor.saveUserPreset ("After Restore"));
    const auto xml = juce::parseXML (preset ("After Restore.wrellpreset"));
    ASSERT_NE (xml, nullptr);
    ASSERT_EQ (xml->getNumAttributes(), 3);
    EXPECT_EQ (xml->getAttributeName (0), "program");
    EXPECT_EQ (xml->getAttributeValue (0), "2");
    EXPECT_EQ (xml->getAttributeName (1), "programName");
    EXPECT_EQ (xml->getAttributeValue (1), "Basement Hum");
    EXPECT_EQ (xml->getAttributeName (2), "presetName");
    // The live tree keeps what was restored; the preset's name went only into the file.
    EXPECT_FALSE (processor.parameters.state.hasProperty ("presetName"));
}

TEST_F (UserPresets, UnusableNamesAreRefused)
{
    write (preset (".wrellpreset"), "<MORVANE/>"); // the bare name a refused save would have taken
    const auto before = preset (".wrellpreset").loadFileAsString();

    MorvaneProcessor processor;
    ChangeRecorder recorder;
    processor.addListener (&recorder);
    processor.setCurrentProgram (4);
    const auto namesBefore = processor.getUserPresetNames();

    for (const auto* name : {"", "   ", "\t\n", "/:?*", " <|> ", "? ?", "# \t #"})
    {
        SCOPED_TRACE (name);
        EXPECT_FALSE (processor.saveUserPreset (name));
        EXPECT_FALSE (MorvaneProcessor::userPresetExists (name));
    }

    EXPECT_EQ (filesInPresetFolder(), juce::StringArray (".wrellpreset"));
    EXPECT_EQ (preset (".wrellpreset").loadFileAsString(), before);
    EXPECT_EQ (processor.getUserPresetNames(), namesBefore);
    EXPECT_EQ (processor.getCurrentProgram(), 4);
    EXPECT_EQ (recorder.calls, 0);
    processor.removeListener (&recorder);
}

TEST_F (UserPresets, SaveFailsWhenTheFolderCannotBeMade)
{
    write (home.presetFolder().getParentDirectory().getParentDirectory(), "a file where a folder should be");
    MorvaneProcessor processor;
    ChangeRecorder recorder;
    processor.addListener (&recorder);

    EXPECT_FALSE (processor.saveUserPreset ("Night"));
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getNumPrograms(), 23);
    EXPECT_EQ (recorder.calls, 0);
    processor.removeListener (&recorder);
}

TEST_F (UserPresets, SaveTellsTheHostOnlyThatTheProgramChangedWhenItsProgramListShowsIt)
{
    write (preset ("Night.wrellpreset"), "<MORVANE presetName=\"Night\"/>");
    MorvaneProcessor processor;
    ChangeRecorder recorder;
    processor.addListener (&recorder);

    // Program 23 was there when the host sized its program list.
    ASSERT_TRUE (processor.saveUserPreset ("Night"));
    EXPECT_EQ (processor.getCurrentProgram(), 23);
    EXPECT_EQ (recorder.calls, 1);
    EXPECT_TRUE (recorder.last.programChanged);
    EXPECT_FALSE (recorder.last.parameterInfoChanged);
    EXPECT_FALSE (recorder.last.latencyChanged);
    EXPECT_FALSE (recorder.last.nonParameterStateChanged);

    // Program 24 is past that list: a host told of it would load its last program over the sound.
    ASSERT_TRUE (processor.saveUserPreset ("Nocturne"));
    EXPECT_EQ (processor.getCurrentProgram(), 24);
    EXPECT_EQ (recorder.calls, 1);
    processor.removeListener (&recorder);
}

TEST_F (UserPresets, ReplacingKeepsOneFileWithTheNewerSettings)
{
    MorvaneProcessor processor;
    setInUnits (processor, "metalTone", 0.125f);
    ASSERT_TRUE (processor.saveUserPreset ("Pad"));
    setInUnits (processor, "metalTone", 0.875f);
    ASSERT_TRUE (processor.saveUserPreset (" Pad "));

    EXPECT_EQ (filesInPresetFolder(), juce::StringArray ("Pad.wrellpreset"));
    EXPECT_EQ (processor.getUserPresetNames(), juce::StringArray ("Pad"));

    setInUnits (processor, "metalTone", 0.5f);
    processor.setCurrentProgram (23);
    EXPECT_FLOAT_EQ (valueInUnits (processor, "metalTone"), 0.875f);
}

TEST_F (UserPresets, ScanListsPresetFilesInNaturalOrder)
{
    for (const auto* name : {"Pad 10", "Pad 2", "Banana", "apple", ".hidden", "a.b"})
        write (preset (juce::String (name) + ".wrellpreset"));
    write (preset ("notes.txt"));
    write (preset ("Folder.wrellpreset/Inner.wrellpreset"));

    MorvaneProcessor processor;
    const juce::StringArray expected{".hidden", "a.b", "apple", "Banana", "Pad 2", "Pad 10"};
    EXPECT_EQ (processor.getUserPresetNames(), expected);
    ASSERT_EQ (processor.getNumPrograms(), 23 + expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (processor.getProgramName (23 + i), expected[i]);

    EXPECT_FALSE (MorvaneProcessor::userPresetExists ("Folder"));
    EXPECT_TRUE (MorvaneProcessor::userPresetExists ("Banana"));
    if (juce::File::areFileNamesCaseSensitive())
    {
        EXPECT_FALSE (MorvaneProcessor::userPresetExists ("banana")); // on Windows it is Banana's file
    }

    // A rescan picks up new files; the current program stays on its preset under its new number.
    processor.setCurrentProgram (28);
    write (preset ("Aardvark.wrellpreset"));
    processor.scanUserPresets();
    EXPECT_EQ (processor.getProgramName (25), "Aardvark");
    EXPECT_EQ (processor.getCurrentProgram(), 29);
    EXPECT_EQ (processor.getProgramName (29), "Pad 10");
}

TEST_F (UserPresets, DeleteRefusesFactoryAndUnlistedNumbers)
{
    write (preset ("Keep.wrellpreset"));
    write (preset (".wrellpreset")); // listed under its whole name, and the file a nameless number would reach
    MorvaneProcessor processor;
    ASSERT_EQ (processor.getNumPrograms(), 25);
    ChangeRecorder recorder;
    processor.addListener (&recorder);
    write (preset ("Later.wrellpreset")); // not seen until a rescan

    for (const int number : {0, 22, -1, 25, 26, 1000})
    {
        EXPECT_FALSE (processor.deleteUserPreset (number)) << number;
    }

    EXPECT_EQ (recorder.calls, 0);
    EXPECT_EQ (processor.getNumPrograms(), 25); // no rescan
    EXPECT_EQ (filesInPresetFolder(), juce::StringArray ({".wrellpreset", "Keep.wrellpreset", "Later.wrellpreset"}));
    processor.removeListener (&recorder);
}

// Files placed in the folder by hand under names that the naming rule would lead elsewhere: each listed
// entry loads and deletes its own file, never the one its name maps to.
TEST_F (UserPresets, ListedPresetsLoadAndDeleteTheirOwnFiles)
{
    const struct
    {
        const char* fileName;
        const char* listedAs;
        float droneLevel;
    } files[] = {
        {"abc.wrellpreset", "abc", 0.125f},
#if !JUCE_WINDOWS // a colon names a stream of the file "a" there
        {"a:bc.wrellpreset", "a:bc", 0.25f},
#endif
        {"Pad.wrellpreset", "Pad", 0.375f},
        {" Pad.wrellpreset", " Pad", 0.5f},
        {"Keep .wrellpreset", "Keep ", 0.625f},
        {"Odd.WrellPreset", "Odd", 0.75f},
        {".wrellpreset", ".wrellpreset", 0.875f},
    };
    for (const auto& f : files)
        write (preset (f.fileName), presetWith (f.droneLevel));
#if !JUCE_WINDOWS
    // A name that is not UTF-8 is not listed (JUCE would show it cut into another name) and stays untouched.
    const std::string notUtf8 = home.presetFolder().getFullPathName().toStdString() + "/Caf\xe9.wrellpreset";
    std::ofstream (notUtf8) << presetWith (0.1f);
#endif

    MorvaneProcessor processor;
    juce::StringArray expected;
    for (const auto& f : files)
        expected.add (f.listedAs);
    auto listed = processor.getUserPresetNames();
    listed.sort (false);
    expected.sort (false);
    ASSERT_EQ (listed, expected);

    for (const auto& f : files)
    {
        SCOPED_TRACE (f.fileName);
        setInUnits (processor, "droneLevel", 0.0f);
        processor.setCurrentProgram (programOf (processor, f.listedAs));
        EXPECT_EQ (processor.getProgramName (processor.getCurrentProgram()), f.listedAs);
        EXPECT_FLOAT_EQ (valueInUnits (processor, "droneLevel"), f.droneLevel);
    }

    for (const auto& f : files)
    {
        SCOPED_TRACE (f.fileName);
        const auto before = filesInPresetFolder();
        EXPECT_TRUE (processor.deleteUserPreset (programOf (processor, f.listedAs)));
        auto expectedFiles = before;
        expectedFiles.removeString (f.fileName);
        EXPECT_EQ (filesInPresetFolder(), expectedFiles);
    }
    EXPECT_EQ (processor.getNumPrograms(), 23);
#if !JUCE_WINDOWS
    struct stat info
    {
    };
    EXPECT_EQ (stat (notUtf8.c_str(), &info), 0);
#endif
}

// After a delete the current program still names the preset whose sound is loaded: the same preset under its
// new number, or none once it is the one deleted (never the preset that moved up into its place, which a
// save would then overwrite). The values stay as they were.
TEST_F (UserPresets, DeleteRescansAndTheCurrentProgramFollowsItsPreset)
{
    for (const auto* name : {"A", "B", "C", "D"})
        write (preset (juce::String (name) + ".wrellpreset"),
               "<MORVANE><PARAM id=\"droneFold\" value=\"0.9\"/></MORVANE>");
    MorvaneProcessor processor;
    ChangeRecorder recorder;
    processor.addListener (&recorder);

    processor.setCurrentProgram (24); // B
    setInUnits (processor, "droneFold", 0.3f);
    EXPECT_TRUE (processor.deleteUserPreset (24));
    EXPECT_FALSE (preset ("B.wrellpreset").exists());
    EXPECT_EQ (processor.getUserPresetNames(), juce::StringArray ({"A", "C", "D"}));
    EXPECT_EQ (processor.getCurrentProgram(), -1);
    EXPECT_FLOAT_EQ (valueInUnits (processor, "droneFold"), 0.3f);
    EXPECT_EQ (recorder.calls, 0); // no program the host could show

    processor.setCurrentProgram (25); // D
    setInUnits (processor, "droneFold", 0.3f);
    EXPECT_TRUE (processor.deleteUserPreset (23));
    EXPECT_EQ (processor.getCurrentProgram(), 24);
    EXPECT_EQ (processor.getProgramName (24), "D");
    EXPECT_EQ (recorder.calls, 1);
    EXPECT_TRUE (recorder.last.programChanged);
    EXPECT_FALSE (recorder.last.parameterInfoChanged);

    EXPECT_TRUE (processor.deleteUserPreset (24));
    EXPECT_EQ (processor.getNumPrograms(), 24);
    EXPECT_EQ (processor.getCurrentProgram(), -1);
    EXPECT_FLOAT_EQ (valueInUnits (processor, "droneFold"), 0.3f);
    EXPECT_EQ (filesInPresetFolder(), juce::StringArray ("C.wrellpreset"));

    // A factory program is no preset file and stays what it is.
    processor.setCurrentProgram (7);
    EXPECT_TRUE (processor.deleteUserPreset (23));
    EXPECT_EQ (processor.getCurrentProgram(), 7);
    processor.removeListener (&recorder);
}

// A rescan follows the current preset by its file: moved, it is none; others added before it, it moves on.
TEST_F (UserPresets, RescanFollowsTheCurrentPreset)
{
    write (preset ("Abyss.wrellpreset"), presetWith (0.25f));
    write (preset ("Bone.wrellpreset"), presetWith (0.5f));
    MorvaneProcessor processor;
    processor.setCurrentProgram (24); // Bone

    write (preset ("Ash.wrellpreset"), presetWith (0.75f));
    processor.scanUserPresets();
    EXPECT_EQ (processor.getCurrentProgram(), 25);
    EXPECT_EQ (processor.getProgramName (25), "Bone");

    ASSERT_TRUE (preset ("Bone.wrellpreset").moveFileTo (home.folder().getChildFile ("Bone.wrellpreset")));
    processor.scanUserPresets();
    EXPECT_EQ (processor.getCurrentProgram(), -1);
    EXPECT_FLOAT_EQ (valueInUnits (processor, "droneLevel"), 0.5f);
}

TEST_F (UserPresets, DeleteOfAFileGoneSinceTheScanSucceeds)
{
    write (preset ("Ghost.wrellpreset"));
    MorvaneProcessor processor;
    ASSERT_TRUE (preset ("Ghost.wrellpreset").deleteFile());
    EXPECT_TRUE (processor.deleteUserPreset (23));
    EXPECT_EQ (processor.getNumPrograms(), 23);
}

TEST_F (UserPresets, MigrationMovesWhatDoesNotClash)
{
    write (legacy ("A.wrellpreset"), "<MORVANE><PARAM id=\"droneSub\" value=\"0.11\"/></MORVANE>");
    write (legacy ("B.wrellpreset"), "<MORVANE><PARAM id=\"droneSub\" value=\"0.22\"/></MORVANE>");
    write (preset ("B.wrellpreset"), "<MORVANE><PARAM id=\"droneSub\" value=\"0.33\"/></MORVANE>");

    MorvaneProcessor processor;
    EXPECT_EQ (processor.getUserPresetNames(), juce::StringArray ({"A", "B"}));
    EXPECT_FALSE (legacy ("A.wrellpreset").exists());
    EXPECT_TRUE (preset ("A.wrellpreset").loadFileAsString().contains ("0.11"));
    EXPECT_TRUE (legacy ("B.wrellpreset").loadFileAsString().contains ("0.22"));
    EXPECT_TRUE (preset ("B.wrellpreset").loadFileAsString().contains ("0.33"));
    EXPECT_TRUE (home.legacyFolder().isDirectory());

    // Once the clash is resolved the next scan empties and removes all three folders, innermost first.
    ASSERT_TRUE (preset ("B.wrellpreset").deleteFile());
    processor.scanUserPresets();
    EXPECT_TRUE (preset ("B.wrellpreset").loadFileAsString().contains ("0.22"));
    const auto documents = home.legacyFolder().getParentDirectory().getParentDirectory().getParentDirectory();
    EXPECT_FALSE (documents.getChildFile ("Kestrane Music Company").exists());
    EXPECT_TRUE (documents.isDirectory());
}

TEST_F (UserPresets, MigrationLeavesOtherFilesAndTheirFolders)
{
    write (legacy ("A.wrellpreset"));
    write (legacy ("readme.txt"));
    write (legacy (".hidden"));
    write (legacy ("Nested/C.wrellpreset"));
    write (home.legacyFolder().getSiblingFile ("WRELL settings.xml"));

    const struct
    {
        const char* remove;
        bool presetsStays, wrellStays;
    } steps[] = {{nullptr, true, true}, {"readme.txt", true, true}, {".hidden", true, true}, {"Nested", false, true}};

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.remove == nullptr ? "all there" : step.remove);
        if (step.remove != nullptr)
        {
            ASSERT_TRUE (legacy (step.remove).deleteRecursively());
        }
        MorvaneProcessor processor;
        EXPECT_EQ (processor.getUserPresetNames(), juce::StringArray ("A"));
        EXPECT_EQ (home.legacyFolder().isDirectory(), step.presetsStays);
        EXPECT_EQ (home.legacyFolder().getParentDirectory().isDirectory(), step.wrellStays);
        EXPECT_TRUE (home.legacyFolder().getParentDirectory().getParentDirectory().isDirectory());
    }
    EXPECT_TRUE (home.legacyFolder().getSiblingFile ("WRELL settings.xml").existsAsFile());
}

// JUCE's getChildFile takes a name starting with "~" for a home folder; every preset path must stay a direct
// child of its folder whatever the name.
TEST_F (UserPresets, NamesStartingWithATildeStayInTheFolder)
{
    const auto workingFolder = home.folder().getChildFile ("working");
    ASSERT_TRUE (workingFolder.createDirectory());
    const WorkingDirectory working (workingFolder);
    const auto unrelated = child (workingFolder, "~Mine.wrellpreset");
    write (unrelated, presetWith (0.875f));
    const auto unrelatedText = unrelated.loadFileAsString();
    write (preset ("~Mine.wrellpreset"), presetWith (0.25f));
    write (legacy ("~Old.wrellpreset"), presetWith (0.5f));
    const auto oldText = legacy ("~Old.wrellpreset").loadFileAsString();

    MorvaneProcessor processor;
    EXPECT_EQ (processor.getUserPresetNames(), juce::StringArray ({"~Mine", "~Old"}));
    EXPECT_EQ (preset ("~Old.wrellpreset").loadFileAsString(), oldText);
    EXPECT_FALSE (home.legacyFolder().exists());

    processor.setCurrentProgram (programOf (processor, "~Mine"));
    EXPECT_EQ (processor.getProgramName (processor.getCurrentProgram()), "~Mine");
    EXPECT_FLOAT_EQ (valueInUnits (processor, "droneLevel"), 0.25f);

    setInUnits (processor, "droneLevel", 0.75f);
    ASSERT_TRUE (processor.saveUserPreset ("~Dark"));
    EXPECT_TRUE (preset ("~Dark.wrellpreset").existsAsFile());
    EXPECT_TRUE (MorvaneProcessor::userPresetExists ("~Dark"));
    EXPECT_EQ (processor.getProgramName (processor.getCurrentProgram()), "~Dark");

    EXPECT_TRUE (processor.deleteUserPreset (programOf (processor, "~Mine")));
    EXPECT_EQ (filesInPresetFolder(), juce::StringArray ({"~Dark.wrellpreset", "~Old.wrellpreset"}));
    EXPECT_EQ (entriesOf (workingFolder), juce::StringArray ("~Mine.wrellpreset"));
    EXPECT_EQ (unrelated.loadFileAsString(), unrelatedText);
}

// A name whose file just fits the file system's limit of 255 bytes (60 four-byte letters and the extension make
// 252) saves, lists, loads and deletes: the file written first, before it replaces anything, must fit as well.
// One letter more does not fit, and that save fails leaving nothing behind.
TEST_F (UserPresets, ALongNameWhoseFileFitsIsSaved)
{
    const juce::String skull (juce::CharPointer_UTF8 ("\xf0\x9f\x92\x80"));
    for (const int letters : {58, 60, 61})
    {
        SCOPED_TRACE (letters);
        const auto name = juce::String::repeatedString (skull, letters);
        const auto fits = (name + ".wrellpreset").getNumBytesAsUTF8() <= 255;
        MorvaneProcessor processor;
        setInUnits (processor, "droneLevel", 0.375f);
        ASSERT_EQ (processor.saveUserPreset (name), fits);
        if (!fits)
        {
            EXPECT_TRUE (filesInPresetFolder().isEmpty()) << filesInPresetFolder().joinIntoString (", ");
            continue;
        }
        EXPECT_EQ (filesInPresetFolder(), juce::StringArray (name + ".wrellpreset"));
        EXPECT_EQ (processor.getProgramName (processor.getCurrentProgram()), name);
        EXPECT_TRUE (MorvaneProcessor::userPresetExists (name));
        setInUnits (processor, "droneLevel", 0.0f);
        processor.setCurrentProgram (processor.getCurrentProgram());
        EXPECT_FLOAT_EQ (valueInUnits (processor, "droneLevel"), 0.375f);
        EXPECT_TRUE (processor.deleteUserPreset (processor.getCurrentProgram()));
        EXPECT_TRUE (filesInPresetFolder().isEmpty());
    }
}

// Windows takes these names for devices: there no file of their own can exist, so none is said to exist (the
// editor would ask to replace a preset that is not listed) and a save fails at once, writing nothing, not even
// the folder. Everywhere else they are ordinary names, and so are names that only look like them.
TEST_F (UserPresets, NamesOfWindowsDevices)
{
    juce::StringArray devices{"CON",     "con",     "PRN",  "AUX",  "NUL",      "CONIN$",
                              "conout$", "con.txt", "Nul ", "Con.", "aux .mid", "LPT1.x.y"};
    for (int digit = 1; digit <= 9; ++digit)
    {
        devices.add ("COM" + juce::String (digit));
        devices.add ("lpt" + juce::String (digit));
    }
    const juce::StringArray ordinary{"CONSOLE", "COM10", "LPT", "Nullify", "A CON", "_NUL", "Auxiliary.x"};
#if JUCE_WINDOWS
    constexpr bool onWindows = true;
#else
    constexpr bool onWindows = false;
#endif

    MorvaneProcessor processor;
    ChangeRecorder recorder;
    processor.addListener (&recorder);
    for (const auto& name : devices)
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (processor.saveUserPreset (name), !onWindows);
        EXPECT_EQ (MorvaneProcessor::userPresetExists (name), !onWindows);
        if (!onWindows)
        {
            EXPECT_EQ (processor.getProgramName (processor.getCurrentProgram()), name.trim());
        }
    }
    if (onWindows)
    {
        EXPECT_FALSE (home.presetFolder().exists());
        EXPECT_EQ (recorder.calls, 0);
    }
    for (const auto& name : ordinary)
    {
        SCOPED_TRACE (name);
        EXPECT_TRUE (processor.saveUserPreset (name));
        EXPECT_TRUE (MorvaneProcessor::userPresetExists (name));
        EXPECT_EQ (processor.getProgramName (processor.getCurrentProgram()), name);
    }
    processor.removeListener (&recorder);
}
