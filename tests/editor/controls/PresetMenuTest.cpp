/*
 * Tests the editor's preset combo box and its modal dialogs against a real processor and a
 * temporary home folder that holds the user preset files. Each test writes preset files, opens an
 * editor through the PresetMenu fixture, and drives it by selecting item ids, clicking the save
 * button, pressing keys or clicking dialog buttons. It then pumps the message loop so that posted
 * steps run. Results are read back through the menu outline, the box's selected id and text, the
 * processor's current program and the files on disk. Factory preset i has id i + 1, user preset j
 * has id factoryCount + j + 1, and the commands have fixed ids from 9001 up.
 */
#include "editor/EditorTestSupport.h"
#include "editor/MessageLoop.h"
#include "editor/X11Errors.h"
#include "processor/ProcessorTestSupport.h"

#include "processor/state/FactoryPresets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace morvane_test;

namespace
{
// Read once. Every id and program number below is computed from it, so the tests hold for any
// number of factory presets.
const int factoryCount = morvane::getNumFactoryPresets();

// MinGW's C library has no setenv.
void setEnvironmentVariable (const char* name, const std::string& value)
{
#if JUCE_WINDOWS
    // The POSIX branch passes 1 so that an existing value such as PATH is overwritten rather than
    // kept.
    _putenv_s (name, value.c_str());
#else
    setenv (name, value.c_str(), 1);
#endif
}

// The box's whole item list as lines: "# heading", "---", or "id text" with " (disabled)" when greyed out.
juce::StringArray menuOutline (const juce::ComboBox& box)
{
    // Two outlines compare equal only when the items, their order, ids, texts and enabled states
    // all match. So a single EXPECT_EQ checks the whole menu.
    juce::StringArray lines;
    // The iterator visits the root menu's entries in display order, one per next() call.
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSectionHeader)
            lines.add ("# " + item.text);
        else if (item.isSeparator)
            lines.add ("---");
        else
            lines.add (juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " (disabled)"));
    }
    return lines;
}

// Builds the layout the editor must produce: factory items, a separator, user items, a separator,
// then the three commands. For example, with user names {"A", "B"}, A gets id factoryCount + 1 and
// B gets id factoryCount + 2.
juce::StringArray expectedOutline (const juce::StringArray& userNames, bool deleteEnabled)
{
    juce::StringArray lines{"# FACTORY PRESETS"};
    for (int i = 0; i < factoryCount; ++i)
        lines.add (juce::String (i + 1) + " " + morvane::factoryPresets()[(size_t) i].name);
    lines.add ("---");
    lines.add ("# USER PRESETS");
    // The disabled placeholder at 8999 appears only when there are no user presets, never beside
    // real user items.
    if (userNames.isEmpty())
        lines.add ("8999 (none yet: click SAVE) (disabled)");
    for (int i = 0; i < userNames.size(); ++i)
        lines.add (juce::String (factoryCount + i + 1) + " " + userNames[i]);
    lines.add ("---");
    // Of the commands, only the delete item's enabled state varies. The tests expect it enabled
    // only while a listed user preset is current.
    lines.add (juce::String ("9002 Delete current user preset...") + (deleteEnabled ? "" : " (disabled)"));
    lines.add ("9003 Refresh preset list");
    lines.add ("9001 Show presets folder");
    return lines;
}

// Lets tests check that exactly one dialog is attached, and that a closed dialog has really left
// the editor and not only the editor's pointer.
std::vector<juce::AlertWindow*> dialogsOf (juce::Component& editor)
{
    std::vector<juce::AlertWindow*> found;
    for (auto* child : editor.getChildren())
        if (auto* window = dynamic_cast<juce::AlertWindow*> (child))
            found.push_back (window);
    return found;
}

// Button texts left to right, as the dialog lays them out.
juce::StringArray buttonTexts (juce::AlertWindow& window)
{
    std::vector<juce::TextButton*> buttons;
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            buttons.push_back (button);
    // Child order need not match the layout, so the buttons are ordered by x position. A dialog
    // laid out as SAVE then CANCEL reads {"SAVE", "CANCEL"}.
    std::sort (buttons.begin(), buttons.end(), [] (auto* a, auto* b) { return a->getX() < b->getX(); });

    juce::StringArray texts;
    for (auto* button : buttons)
        texts.add (button->getButtonText());
    return texts;
}

// The window's accessible description is its title, ". " and its message.
juce::String messageOf (juce::AlertWindow& window)
{
    // Text after the first "title. ". If that prefix is absent, the result is empty, and a
    // comparison with the expected message fails.
    return window.getDescription().fromFirstOccurrenceOf (window.getName() + ". ", false, false);
}

// A minimal preset that holds only droneLevel. Each written file carries a distinct value, so
// droneLevelInFile can tell which state went where.
juce::String presetFileText (float droneLevel)
{
    return "<MORVANE><PARAM id=\"droneLevel\" value=\"" + juce::String (droneLevel) + "\"/></MORVANE>";
}

// Returns nullopt for a missing or unparseable file, or one without a droneLevel param. A
// comparison with a float then fails instead of reading garbage.
std::optional<float> droneLevelInFile (const juce::File& file)
{
    const auto xml = juce::parseXML (file);
    if (xml == nullptr)
        return std::nullopt;
    for (auto* param : xml->getChildIterator())
        if (param->getStringAttribute ("id") == "droneLevel")
            return (float) param->getDoubleAttribute ("value");
    return std::nullopt;
}

class PresetMenu : public ::testing::Test
{
public:
    // Installed before any window opens, so X errors raised while the editor or its dialogs are
    // created do not abort the run.
    PresetMenu() { tolerateX11Errors(); }

    void TearDown() override
    {
        // The editor and processor are destroyed before the queue is drained. Posted callbacks
        // therefore run against an editor that no longer exists.
        open.reset();
        // Whatever the editor left posted must find it gone and do nothing.
        dispatchPendingMessages();
    }

    void openEditor()
    {
        // Reassigning destroys any editor still open from an earlier case before the new one is
        // created.
        open = std::make_unique<OpenEditor>();
        ASSERT_NE (open->editor, nullptr);
    }

    MorvaneEditor& editor() { return *open->editor; }
    MorvaneProcessor& processor() { return *open->processor; }
    juce::ComboBox& box() { return editor().presetBox; }
    // Null whenever no dialog is held. The accessors above dereference open, so they need
    // openEditor to have run first.
    juce::AlertWindow* dialog() { return editor().dialog.get(); }

    void writePreset (const juce::String& name, float droneLevel)
    {
        // Succeeds also when the folder already exists, so several presets can be written in a
        // row.
        ASSERT_TRUE (home.presetFolder().createDirectory());
        ASSERT_TRUE (presetFile (name).replaceWithText (presetFileText (droneLevel)));
    }

    juce::File presetFile (const juce::String& stem) const
    {
        // The stem is used as given. "Pad 2" becomes "Pad 2.wrellpreset" with no trimming or
        // character removal.
        return home.presetFolder().getChildFile (stem + ".wrellpreset");
    }

    juce::StringArray filesInPresetFolder() const
    {
        juce::StringArray names;
        // Directories are listed too, so a folder left where a file belongs would show up in the
        // comparison.
        for (const auto& file : home.presetFolder().findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (file.getFileName());
        // Sorted ignoring case, so comparisons do not depend on the order the file system returns.
        names.sort (true);
        return names;
    }

    // Chooses an item as a click in the open menu does.
    void choose (int itemId) { box().setSelectedId (itemId, juce::sendNotificationSync); }

    int programNumberOf (const juce::String& userPresetName)
    {
        // User programs follow the factory programs in the processor's listed order. The first
        // listed name is program factoryCount, with menu id factoryCount + 1.
        return factoryCount + processor().getUserPresetNames().indexOf (userPresetName);
    }

    // Opens SAVE PRESET through the button, types the name and confirms or cancels with a key.
    void typeIntoSaveDialog (const juce::String& name)
    {
        // triggerClick only posts the click, so the queue must be drained before the dialog
        // exists.
        editor().saveButton.triggerClick();
        dispatchPendingMessages();
        ASSERT_NE (dialog(), nullptr);
        ASSERT_EQ (dialog()->getName(), "SAVE PRESET");
        // The text is set but not confirmed. Callers finish with press or click.
        dialog()->getTextEditor ("name")->setText (name);
    }

    void press (int keyCode)
    {
        ASSERT_NE (dialog(), nullptr);
        // Through the base, where the override is public, as the key reaches it from the window.
        static_cast<juce::Component&> (*dialog()).keyPressed (juce::KeyPress (keyCode));
        // Draining lets posted closes and any follow-up dialog appear before the caller asserts.
        dispatchPendingMessages();
    }

    void click (const juce::String& buttonText)
    {
        ASSERT_NE (dialog(), nullptr);
        // A missing button fails here with its text printed, instead of the click having no
        // visible effect.
        ASSERT_TRUE (buttonTexts (*dialog()).contains (buttonText)) << buttonText;
        dialog()->triggerButtonClick (buttonText);
        dispatchPendingMessages();
    }

    // Declared before open, so it is destroyed after the editor and processor. The preset folder
    // outlives everything that might still write to it.
    TemporaryHome home;
    std::unique_ptr<OpenEditor> open;
};

// Dialogs are windows of their own, which need a display.
class PresetDialogs : public PresetMenu
{
public:
    void SetUp() override
    {
        // Every test in this fixture opens a dialog, so each one is skipped as a whole when no
        // display is available.
        if (!canOpenWindows())
            GTEST_SKIP() << "no X display to open dialogs on";
    }
};

TEST_F (PresetMenu, ListsFactoryThenUserPresetsThenCommands)
{
    const struct
    {
        const char* name;
        std::vector<const char*> files;
        // Set as factoryCount + value. A value of 1 selects the second listed user preset.
        std::optional<int> userProgram;   // loaded before the rebuild
        std::optional<int> storedProgram; // named by a restored state instead, which loads no program
        juce::StringArray expectedUsers;
        bool deleteEnabled;
        // Expected selected id. It is 0 when the current program has no item, as with program
        // factoryCount + 5 when only one user preset exists.
        int selectedId;
    } cases[] = {
        {"no user presets", {}, {}, {}, {}, false, 1},
        {"natural order, a user program current",
         {"Pad 10", "Pad 2", "apple"},
         1,
         {},
         {"apple", "Pad 2", "Pad 10"},
         true,
         factoryCount + 2},
        {"a factory program current", {"Pad 2"}, {}, 22, {"Pad 2"}, false, 23},
        {"restored program past the list", {"Pad 2"}, {}, factoryCount + 5, {"Pad 2"}, false, 0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts from an empty preset folder, so files from the previous case are not
        // listed.
        home.presetFolder().deleteRecursively();
        for (const auto* file : c.files)
            writePreset (file, 0.5f);
        openEditor();

        if (c.userProgram.has_value())
            processor().setCurrentProgram (factoryCount + *c.userProgram);
        if (c.storedProgram.has_value())
        {
            auto state = juce::parseXML (stateText (stateOf (processor())));
            ASSERT_NE (state, nullptr);
            // Only the number names the program once programName is removed, so the case tests
            // lookup by number alone.
            state->setAttribute ("program", *c.storedProgram);
            state->removeAttribute ("programName");
            const auto blob = blobFromXml (*state);
            processor().setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
        }
        // Rebuilt explicitly so the outline reflects the program set just above.
        editor().rebuildPresetMenu();

        EXPECT_EQ (menuOutline (box()), expectedOutline (c.expectedUsers, c.deleteEnabled));
        EXPECT_EQ (box().getSelectedId(), c.selectedId);
        // lastPresetId is always the current program + 1. A current program of -1 gives 0,
        // matching a box with nothing selected.
        EXPECT_EQ (editor().lastPresetId, processor().getCurrentProgram() + 1);
        EXPECT_EQ (box().getText(), processor().getProgramName (processor().getCurrentProgram()));
        open.reset();
    }
}

TEST_F (PresetMenu, ChoosingAnItemLoadsThatProgram)
{
    writePreset ("Dread", 0.25f);
    openEditor();
    const int dreadId = factoryCount + 1;

    choose (dreadId);
    // With one user preset, its id factoryCount + 1 maps to program factoryCount.
    EXPECT_EQ (processor().getCurrentProgram(), factoryCount);
    EXPECT_FLOAT_EQ (valueInUnits (processor(), "droneLevel"), 0.25f);
    EXPECT_EQ (editor().lastPresetId, dreadId);
    // Delete is offered only while a user preset is current. The switch to factory preset 3 below
    // disables it again.
    EXPECT_TRUE (box().isItemEnabled (9002));

    choose (3);
    EXPECT_EQ (processor().getCurrentProgram(), 2);
    EXPECT_EQ (box().getText(), morvane::factoryPresets()[2].name);
    EXPECT_EQ (editor().lastPresetId, 3);
    EXPECT_FALSE (box().isItemEnabled (9002));
}

TEST_F (PresetMenu, CommandsNeverStayShownInTheBox)
{
    openEditor();
    choose (5);
    const auto valuesBefore = normalisedValues (processor());

    // Delete with a factory program current opens nothing.
    for (const int command : {9003, 9002})
    {
        SCOPED_TRACE (command);
        choose (command);
        EXPECT_EQ (box().getSelectedId(), 5);
        EXPECT_EQ (box().getText(), morvane::factoryPresets()[4].name);
        EXPECT_EQ (processor().getCurrentProgram(), 4);
        EXPECT_EQ (dialog(), nullptr);
    }
    // Neither command may reload the current program or touch any parameter.
    EXPECT_EQ (normalisedValues (processor()), valuesBefore);
}

TEST_F (PresetMenu, RefreshListsFilesAddedByHand)
{
    openEditor();
    writePreset ("Hand Made", 0.5f);
    // A file written by hand stays unlisted until a rescan. The editor does not watch the folder
    // on its own.
    EXPECT_EQ (menuOutline (box()), expectedOutline ({}, false));

    choose (9003);
    EXPECT_EQ (menuOutline (box()), expectedOutline ({"Hand Made"}, false));
    // Refresh keeps program 0 current, so id 1 remains selected.
    EXPECT_EQ (box().getSelectedId(), 1);
}

// The timer rebuilt the menu on every tick while the current program had no item (idle CPU), and offered
// "Delete current user preset..." for a number past the list, where it does nothing.
TEST_F (PresetMenu, TimerRebuildsOnlyAfterARescan)
{
    writePreset ("Only", 0.5f);
    openEditor();
    choose (factoryCount + 1);
    // With the loaded preset's file gone, the refresh leaves no program current.
    ASSERT_TRUE (presetFile ("Only").deleteFile());
    choose (9003);

    // An item the menu always enables, disabled by hand: it comes back only when the menu is rebuilt.
    const auto rebuilt = [this]
    {
        const auto again = box().isItemEnabled (1);
        box().setItemEnabled (1, false);
        return again;
    };
    // No current program: once because the loaded preset's file went, once from a restored state that
    // names a program past the list.
    for (const int restoredProgram : {-1, factoryCount + 5})
    {
        SCOPED_TRACE (restoredProgram);
        if (restoredProgram >= 0)
        {
            auto state = juce::parseXML (stateText (stateOf (processor())));
            ASSERT_NE (state, nullptr);
            state->setAttribute ("program", restoredProgram);
            state->removeAttribute ("programName");
            const auto blob = blobFromXml (*state);
            processor().setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
        }
        ASSERT_EQ (processor().getCurrentProgram(), -1);
        // The first tick may still rebuild. The following rebuilt() call only resets the marker.
        editor().timerCallback();
        rebuilt();
        for (int tick = 0; tick < 5; ++tick)
            editor().timerCallback();
        // Five more ticks with no current program must leave the menu untouched.
        EXPECT_FALSE (rebuilt());
        EXPECT_EQ (box().getSelectedId(), 0);
        EXPECT_FALSE (box().isItemEnabled (9002));
    }

    // A new scan is what allows one further rebuild on the next tick.
    processor().scanUserPresets();
    editor().timerCallback();
    EXPECT_TRUE (rebuilt());
    EXPECT_FALSE (box().isItemEnabled (9002));

    // A host's change of program still moves the box within a tick.
    processor().setCurrentProgram (4);
    // A program change moves the selection to id 5 without a rebuild, since the marker stays
    // disabled.
    editor().timerCallback();
    EXPECT_EQ (box().getSelectedId(), 5);
    EXPECT_FALSE (rebuilt());
}

TEST_F (PresetMenu, ShowPresetsFolderOpensThatFolder)
{
    // A stand-in file browser first on PATH records the folder it was asked to open.
    const auto bin = home.folder().getChildFile ("bin");
    const auto record = home.folder().getChildFile ("opened.txt");
    ASSERT_TRUE (bin.createDirectory());
    const auto opener = bin.getChildFile ("xdg-open");
    // The script writes to a .part file and renames it, so the polling below never reads a
    // half-written record.
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\nprintf '%s' \"$1\" > \"" + record.getFullPathName() +
                                             ".part\" && mv \"" + record.getFullPathName() + ".part\" \"" +
                                             record.getFullPathName() + "\"\n",
                                         false, false, "\n")); // a CR would end up in the interpreter's path
    ASSERT_TRUE (opener.setExecutePermission (true));

    const std::string previousPath = std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "";
    // Prepended with the POSIX ':' separator, so this directory is searched before any system
    // location.
    setEnvironmentVariable ("PATH", bin.getFullPathName().toStdString() + ":" + previousPath);

    openEditor();
    choose (4);
    // The folder is missing beforehand. The command is expected to create it before handing it to
    // the opener.
    ASSERT_FALSE (home.presetFolder().exists());
    choose (9001);

    EXPECT_TRUE (home.presetFolder().isDirectory());
    EXPECT_EQ (box().getSelectedId(), 4);
    // The opener runs as a separate process, so the record is polled while messages are pumped.
    EXPECT_TRUE (dispatchUntil ([&] { return record.existsAsFile(); }));
    EXPECT_EQ (record.loadFileAsString(), home.presetFolder().getFullPathName());

    // Restores the earlier PATH so later tests use the system tools.
    setEnvironmentVariable ("PATH", previousPath);
}

TEST_F (PresetDialogs, SaveDialogLooksAsIntended)
{
    writePreset ("Dread", 0.25f);
    openEditor();

    const struct
    {
        int program;
        const char* expectedName;
    } cases[] = {{0, ""}, {factoryCount, "Dread"}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expectedName);
        processor().setCurrentProgram (c.program);
        editor().saveButton.triggerClick();
        dispatchPendingMessages();

        ASSERT_NE (dialog(), nullptr);
        EXPECT_EQ (dialogsOf (editor()), std::vector<juce::AlertWindow*>{dialog()});
        EXPECT_EQ (dialog()->getName(), "SAVE PRESET");
        EXPECT_EQ (messageOf (*dialog()), "Name your preset:");
        EXPECT_EQ (buttonTexts (*dialog()), juce::StringArray ({"SAVE", "CANCEL"}));
        EXPECT_TRUE (dialog()->isCurrentlyModal());
        EXPECT_TRUE (dialog()->isVisible());
        // The dialog must paint with the editor's own look-and-feel, not a default one.
        EXPECT_EQ (&dialog()->getLookAndFeel(), &editor().lookAndFeel);
        EXPECT_EQ (dialog()->getBounds().getCentre(),
                   juce::Point<int> (editor().getWidth() / 2, editor().getHeight() / 2));

        auto* field = dialog()->getTextEditor ("name");
        ASSERT_NE (field, nullptr);
        EXPECT_EQ (field->getText(), c.expectedName);
        // The whole prefilled name is selected, so typing replaces it instead of appending.
        EXPECT_EQ (field->getHighlightedRegion(), juce::Range<int> (0, field->getTotalNumChars()));
        EXPECT_FALSE (field->isMultiLine());
        EXPECT_EQ (field->getFont().getHeight(), 15.0f);
        EXPECT_TRUE (field->getFont().isBold());

        field->setText ({});
        // Seventy characters are typed but only sixty are kept, which shows the field's length
        // limit.
        field->insertTextAtCaret (juce::String::repeatedString ("x", 70));
        EXPECT_EQ (field->getTotalNumChars(), 60);

        // Escape must both clear the editor's pointer and remove the window from the editor.
        press (juce::KeyPress::escapeKey);
        EXPECT_EQ (dialog(), nullptr);
        EXPECT_TRUE (dialogsOf (editor()).empty());
    }
}

TEST_F (PresetDialogs, SavingANewNameSavesAndSelectsIt)
{
    writePreset ("Pad 2", 0.5f);
    openEditor();
    setInUnits (processor(), "droneLevel", 0.375f);

    // The surrounding spaces are trimmed, so the file is "Night.wrellpreset" and the listed name
    // is "Night".
    typeIntoSaveDialog ("  Night  ");
    click ("SAVE");

    EXPECT_EQ (dialog(), nullptr);
    EXPECT_TRUE (dialogsOf (editor()).empty());
    EXPECT_EQ (filesInPresetFolder(), juce::StringArray ({"Night.wrellpreset", "Pad 2.wrellpreset"}));
    EXPECT_EQ (droneLevelInFile (presetFile ("Night")), 0.375f);

    // "Night" sorts before "Pad 2", so it becomes program factoryCount.
    const int night = programNumberOf ("Night");
    EXPECT_EQ (processor().getCurrentProgram(), night);
    EXPECT_EQ (menuOutline (box()), expectedOutline ({"Night", "Pad 2"}, true));
    EXPECT_EQ (box().getSelectedId(), night + 1);
    EXPECT_EQ (box().getText(), "Night");
}

TEST_F (PresetDialogs, ReturnTwiceSavesOverTheCurrentUserPreset)
{
    writePreset ("Dread", 0.25f);
    openEditor();
    choose (factoryCount + 1);
    setInUnits (processor(), "droneLevel", 0.625f);

    editor().saveButton.triggerClick();
    dispatchPendingMessages();
    // The first Return confirms the prefilled "Dread", which already exists, so a replace question
    // follows.
    press (juce::KeyPress::returnKey);

    ASSERT_NE (dialog(), nullptr);
    EXPECT_EQ (dialog()->getName(), "PRESET EXISTS");
    EXPECT_EQ (messageOf (*dialog()), "A preset named \"Dread\" already exists.\nReplace it?");
    EXPECT_EQ (buttonTexts (*dialog()), juce::StringArray ({"REPLACE", "CANCEL"}));
    EXPECT_EQ (dialogsOf (editor()).size(), 1u);

    // The second Return answers REPLACE. The file is rewritten in place and the program stays
    // current.
    press (juce::KeyPress::returnKey);
    EXPECT_EQ (dialog(), nullptr);
    EXPECT_EQ (filesInPresetFolder(), juce::StringArray ({"Dread.wrellpreset"}));
    EXPECT_EQ (droneLevelInFile (presetFile ("Dread")), 0.625f);
    EXPECT_EQ (processor().getCurrentProgram(), factoryCount);
    EXPECT_EQ (box().getSelectedId(), factoryCount + 1);
}

TEST_F (PresetDialogs, CancellingTheReplaceQuestionChangesNothing)
{
    // The second name maps to the same file once the colon is dropped.
    for (const char* typed : {"Dread", "Dr:ead"})
    {
        SCOPED_TRACE (typed);
        home.presetFolder().deleteRecursively();
        writePreset ("Dread", 0.25f);
        const auto fileBefore = presetFile ("Dread").loadFileAsString();
        openEditor();
        // Id 7 is factory program 6. It stays current because cancelling must not load anything.
        choose (7);
        setInUnits (processor(), "droneLevel", 0.625f);
        const auto menuBefore = menuOutline (box());

        typeIntoSaveDialog (typed);
        click ("SAVE");
        ASSERT_NE (dialog(), nullptr);
        EXPECT_EQ (dialog()->getName(), "PRESET EXISTS");
        EXPECT_EQ (messageOf (*dialog()),
                   "A preset named \"" + juce::String (typed) + "\" already exists.\nReplace it?");

        // Escape answers CANCEL. The file, the listing and the menu must all stay as they were.
        press (juce::KeyPress::escapeKey);
        EXPECT_EQ (dialog(), nullptr);
        EXPECT_EQ (presetFile ("Dread").loadFileAsString(), fileBefore);
        EXPECT_EQ (filesInPresetFolder(), juce::StringArray ({"Dread.wrellpreset"}));
        EXPECT_EQ (menuOutline (box()), menuBefore);
        EXPECT_EQ (processor().getCurrentProgram(), 6);
        open.reset();
    }
}

TEST_F (PresetDialogs, BlankNamesAndCancelWriteNothing)
{
    const struct
    {
        const char* typed;
        int key;
    } cases[] = {
        {"   ", juce::KeyPress::returnKey},
        {"", juce::KeyPress::returnKey},
        {"Night", juce::KeyPress::escapeKey},
    };

    openEditor();
    // All cases run on one editor. Each must close its dialog without creating the preset folder
    // or changing program 0.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        typeIntoSaveDialog (c.typed);
        press (c.key);
        EXPECT_EQ (dialog(), nullptr);
        EXPECT_FALSE (home.presetFolder().exists());
        EXPECT_EQ (processor().getCurrentProgram(), 0);
    }

    typeIntoSaveDialog ("Night");
    click ("CANCEL");
    EXPECT_EQ (dialog(), nullptr);
    EXPECT_FALSE (home.presetFolder().exists());
}

TEST_F (PresetDialogs, PressingSaveTwiceOpensOneDialog)
{
    openEditor();
    editor().saveButton.triggerClick();
    // Both posted clicks run in the dispatch below. The direct call after them must not add a
    // second dialog either.
    editor().saveButton.triggerClick();
    dispatchPendingMessages();
    auto* first = dialog();
    editor().showSavePresetDialog();

    ASSERT_NE (first, nullptr);
    EXPECT_EQ (dialog(), first);
    EXPECT_EQ (dialogsOf (editor()).size(), 1u);

    // Between the answer and the posted close, the finished dialog still blocks a new one.
    editor().savePresetDialogFinished (0);
    bool ran = false;
    // Refused while a dialog is held. The callback is dropped and never runs, even after the
    // close.
    editor().showDialog ("Another", "A second dialog", "OK", [&ran] { ran = true; });
    ASSERT_NE (dialog(), nullptr);
    EXPECT_EQ (dialog()->getName(), "SAVE PRESET");
    EXPECT_EQ (dialogsOf (editor()).size(), 1u);
    // Only now does the posted close release the save dialog.
    dispatchPendingMessages();
    EXPECT_EQ (dialog(), nullptr);
    EXPECT_TRUE (dialogsOf (editor()).empty());
    EXPECT_FALSE (ran);
}

TEST_F (PresetDialogs, FailedWriteShowsTheFolder)
{
    struct Case
    {
        const char* name;
        const char* typed;
        // Existing names reach the write only through the replace question, so the obstacle is put
        // in place after that question appears.
        bool existing;                                       // asks to replace first
        std::function<bool (const TemporaryHome&)> obstruct; // true when the obstacle is in place
    };
    const Case cases[] = {
        {"a file where the folder belongs", "Night", false,
         [] (const TemporaryHome& h)
         { return h.presetFolder().deleteRecursively() && h.presetFolder().replaceWithText ("in the way"); }},
        {"a folder where the file belongs", "Night", false,
         [] (const TemporaryHome& h) {
             // A directory named like the preset file makes the file impossible to write, even
             // though the folder exists.
             return h.presetFolder()
                 .getChildFile ("Night.wrellpreset")
                 .getChildFile ("inside")
                 .createDirectory()
                 .wasOk();
         }},
        {"the folder gone after the replace question", "Dread", true,
         [] (const TemporaryHome& h)
         { return h.presetFolder().deleteRecursively() && h.presetFolder().replaceWithText ("in the way"); }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        home.presetFolder().deleteRecursively();
        writePreset ("Dread", 0.25f);
        openEditor();
        const auto menuBefore = menuOutline (box());

        if (!c.existing)
        {
            // Obstacles for new names go in before the dialog opens, since SAVE writes straight
            // away.
            ASSERT_TRUE (c.obstruct (home));
        }
        typeIntoSaveDialog (c.typed);
        click ("SAVE");
        if (c.existing)
        {
            ASSERT_NE (dialog(), nullptr);
            ASSERT_EQ (dialog()->getName(), "PRESET EXISTS");
            ASSERT_TRUE (c.obstruct (home));
            click ("REPLACE");
        }

        ASSERT_NE (dialog(), nullptr);
        EXPECT_EQ (dialog()->getName(), "SAVE FAILED");
        EXPECT_EQ (messageOf (*dialog()),
                   "Couldn't write the preset file to:\n" + home.presetFolder().getFullPathName());
        EXPECT_EQ (buttonTexts (*dialog()), juce::StringArray ({"OK"}));
        EXPECT_EQ (dialogsOf (editor()).size(), 1u);
        // A failed write must not load a program or rebuild the menu.
        EXPECT_EQ (processor().getCurrentProgram(), 0);
        EXPECT_EQ (menuOutline (box()), menuBefore);

        press (juce::KeyPress::returnKey);
        EXPECT_EQ (dialog(), nullptr);
        EXPECT_TRUE (dialogsOf (editor()).empty());
        open.reset();
    }
}

TEST_F (PresetDialogs, DeleteRemovesTheFileAndRebuildsTheMenu)
{
    // The sound stays the deleted preset's, so the box names no preset afterwards: not the one that moved up
    // into its place, nor "Init (Clean)".
    const struct
    {
        const char* name;
        std::vector<const char*> files;
        const char* deleted;
        juce::StringArray remaining;
    } cases[] = {
        {"the last user preset", {"A", "B"}, "B", {"A"}},
        {"one with another after it", {"A", "B"}, "A", {"B"}},
        {"the only one", {"A"}, "A", {}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        home.presetFolder().deleteRecursively();
        for (const auto* file : c.files)
            writePreset (file, 0.25f);
        openEditor();

        // Loads the preset to be deleted. The sound is then changed so that reloading any preset
        // would show.
        choose (programNumberOf (c.deleted) + 1);
        setInUnits (processor(), "droneLevel", 0.875f);
        const auto valuesBefore = normalisedValues (processor());
        const int shownBefore = box().getSelectedId();

        choose (9002);
        ASSERT_NE (dialog(), nullptr);
        // While the question is open, the box still shows the current preset rather than the
        // command.
        EXPECT_EQ (box().getSelectedId(), shownBefore);
        EXPECT_EQ (dialog()->getName(), "Delete Preset");
        EXPECT_EQ (messageOf (*dialog()),
                   "Delete the user preset \"" + juce::String (c.deleted) + "\"?\nThis can't be undone.");
        EXPECT_EQ (buttonTexts (*dialog()), juce::StringArray ({"DELETE", "CANCEL"}));

        click ("DELETE");
        EXPECT_EQ (dialog(), nullptr);
        EXPECT_FALSE (presetFile (c.deleted).exists());
        EXPECT_EQ (processor().getUserPresetNames(), c.remaining);
        // No program is current after the delete, so the box shows nothing and delete is disabled.
        EXPECT_EQ (processor().getCurrentProgram(), -1);
        EXPECT_EQ (menuOutline (box()), expectedOutline (c.remaining, false));
        EXPECT_EQ (box().getSelectedId(), 0);
        EXPECT_EQ (box().getText(), "");
        // Deleting must not reload any program. The changed sound stays as it was.
        EXPECT_EQ (normalisedValues (processor()), valuesBefore);
        open.reset();
    }
}

// Save Abyss and Bone, choose Abyss, move its file away, refresh: the box showed Bone over Abyss's sound,
// SAVE offered "Bone", and Return twice replaced Bone's file with Abyss's values.
TEST_F (PresetDialogs, StaleProgramNeverLeadsToOverwritingAnotherPreset)
{
    writePreset ("Abyss", 0.25f);
    writePreset ("Bone", 0.5f);
    const auto boneBefore = presetFile ("Bone").loadFileAsString();
    openEditor();
    choose (programNumberOf ("Abyss") + 1);
    // Moved out of the preset folder rather than deleted, so the folder listing afterwards shows
    // only Bone.
    ASSERT_TRUE (presetFile ("Abyss").moveFileTo (home.folder().getChildFile ("Abyss.wrellpreset")));

    choose (9003);
    // The tick after the refresh is what clears the box once the loaded program is gone.
    editor().timerCallback();
    EXPECT_EQ (processor().getCurrentProgram(), -1);
    EXPECT_EQ (box().getSelectedId(), 0);
    EXPECT_EQ (box().getText(), "");
    EXPECT_FALSE (box().isItemEnabled (9002));

    editor().saveButton.triggerClick();
    dispatchPendingMessages();
    ASSERT_NE (dialog(), nullptr);
    // With no current program, nothing is prefilled, so Bone can't be offered.
    EXPECT_EQ (dialog()->getTextEditor ("name")->getText(), "");
    // Up to two Returns, stopping once the dialog closes. A blank name closes it on the first one
    // without writing.
    for (int i = 0; i < 2 && dialog() != nullptr; ++i)
        press (juce::KeyPress::returnKey);
    EXPECT_EQ (presetFile ("Bone").loadFileAsString(), boneBefore);
    EXPECT_EQ (filesInPresetFolder(), juce::StringArray ("Bone.wrellpreset"));
}

// A listed name that would save into another file (characters a file name cannot hold, white space at an
// end) is not offered for saving: Return twice would replace that other preset.
TEST_F (PresetDialogs, SaveOffersOnlyANameThatSavesOverTheLoadedPreset)
{
    writePreset ("Dread", 0.25f);
    writePreset ("Dr:ead", 0.5f);
    writePreset (" Dread", 0.75f);
    openEditor();

    // Each preset is loaded in turn. Only "Dread" saves to its own file, so only that name is
    // prefilled.
    for (const char* listed : {"Dr:ead", " Dread", "Dread"})
    {
        SCOPED_TRACE (listed);
        choose (programNumberOf (listed) + 1);
        ASSERT_EQ (processor().getProgramName (processor().getCurrentProgram()), listed);
        editor().saveButton.triggerClick();
        dispatchPendingMessages();
        ASSERT_NE (dialog(), nullptr);
        EXPECT_EQ (dialog()->getTextEditor ("name")->getText(), juce::String (listed) == "Dread" ? "Dread" : "");
        press (juce::KeyPress::escapeKey);
    }
}

TEST_F (PresetDialogs, CancellingDeleteKeepsThePreset)
{
    writePreset ("A", 0.25f);
    openEditor();
    choose (factoryCount + 1);
    choose (9002);
    // Escape answers CANCEL. The file stays, the menu stays unchanged, and delete remains enabled.
    press (juce::KeyPress::escapeKey);

    EXPECT_EQ (dialog(), nullptr);
    EXPECT_TRUE (presetFile ("A").existsAsFile());
    EXPECT_EQ (menuOutline (box()), expectedOutline ({"A"}, true));
    EXPECT_EQ (box().getSelectedId(), factoryCount + 1);
}

TEST_F (PresetDialogs, StepsOutstandingWhenTheEditorCloses)
{
    // Each case leaves something pending (a click, a modal result, a posted step), then the window closes.
    const struct
    {
        const char* name;
        // Called on the fixture with a fresh editor open and "Dread" present. Each case stops just
        // short of the write or delete it would cause.
        std::function<void (PresetMenu&)> leavePending;
    } cases[] = {
        {"save dialog open", [] (PresetMenu& t) { t.typeIntoSaveDialog ("Night"); }},
        {"save clicked",
         [] (PresetMenu& t)
         {
             t.typeIntoSaveDialog ("Night");
             t.dialog()->triggerButtonClick ("SAVE");
         }},
        {"save answered, save step posted",
         [] (PresetMenu& t)
         {
             t.typeIntoSaveDialog ("Night");
             t.editor().savePresetDialogFinished (1);
         }},
        {"replace question posted",
         [] (PresetMenu& t)
         {
             t.typeIntoSaveDialog ("Dread");
             t.editor().savePresetDialogFinished (1);
         }},
        {"replace clicked",
         [] (PresetMenu& t)
         {
             t.typeIntoSaveDialog ("Dread");
             t.click ("SAVE");
             t.dialog()->triggerButtonClick ("REPLACE");
         }},
        {"replace confirmed, save step posted",
         [] (PresetMenu& t)
         {
             t.typeIntoSaveDialog ("Dread");
             t.click ("SAVE");
             t.editor().replacePresetConfirmed ("Dread");
         }},
        {"delete clicked",
         [] (PresetMenu& t)
         {
             t.choose (factoryCount + 1);
             t.choose (9002);
             t.dialog()->triggerButtonClick ("DELETE");
         }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        home.presetFolder().deleteRecursively();
        writePreset ("Dread", 0.25f);
        openEditor();
        setInUnits (processor(), "droneLevel", 0.625f);
        c.leavePending (*this);
        // Recorded after the pending step, so closing the editor must leave the program exactly as
        // it was then.
        const int programBefore = processor().getCurrentProgram();

        // Only the editor goes. The processor stays so its program can still be checked.
        open->editor.reset();
        // Whatever was pending now runs against the destroyed editor and must write nothing.
        dispatchPendingMessages();

        EXPECT_EQ (filesInPresetFolder(), juce::StringArray ({"Dread.wrellpreset"}));
        // The file keeps 0.25 even though the sound was changed to 0.625, so no save reached the
        // disk.
        EXPECT_EQ (droneLevelInFile (presetFile ("Dread")), 0.25f);
        EXPECT_EQ (processor().getCurrentProgram(), programBefore);
        open.reset();
    }
}
} // namespace
