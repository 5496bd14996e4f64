// Stand-in for the preset menu and dialogs until PresetMenu.cpp exists; delete this file then.
// It lists the programs and loads the chosen one; saving and deleting open nothing yet.
#include "editor/MorvaneEditor.h"

#include "processor/FactoryPresets.h"
#include "processor/MorvaneProcessor.h"

// Item ids are program index plus one: factory presets take 1 to factoryCount and user presets
// follow from factoryCount + 1. The ids 8999, 9001, 9002 and 9003 sit above that range for the
// disabled note and the commands. For example, with 10 factory presets the third user name gets id
// 13 and loads program 12.
void MorvaneEditor::rebuildPresetMenu()
{
    const int factoryCount = morvane::getNumFactoryPresets();
    presetBox.clear (juce::dontSendNotification);
    presetBox.addSectionHeading ("FACTORY PRESETS");
    for (int i = 0; i < factoryCount; ++i)
        presetBox.addItem (processor.getProgramName (i), i + 1);

    const auto names = processor.getUserPresetNames();
    presetBox.addSeparator();
    presetBox.addSectionHeading ("USER PRESETS");
    if (names.isEmpty())
    {
        presetBox.addItem ("(none yet: click SAVE)", 8999);
        presetBox.setItemEnabled (8999, false);
    }
    // An empty name is skipped but still uses its index, so later user presets keep id equal to
    // program index plus one.
    for (int i = 0; i < names.size(); ++i)
        if (names[i].isNotEmpty())
            presetBox.addItem (names[i], factoryCount + i + 1);

    presetBox.addSeparator();
    presetBox.addItem ("Delete current user preset...", 9002);
    // Delete is enabled only while the current program lies past the factory range, that is, while
    // a user preset is loaded.
    presetBox.setItemEnabled (9002, processor.getCurrentProgram() >= factoryCount);
    presetBox.addItem ("Refresh preset list", 9003);
    presetBox.addItem ("Show presets folder", 9001);

    // Selecting without notification keeps this rebuild from calling presetBoxChanged and
    // reloading the program.
    lastPresetId = processor.getCurrentProgram() + 1;
    presetBox.setSelectedId (lastPresetId, juce::dontSendNotification);
}

void MorvaneEditor::presetBoxChanged()
{
    const int id = presetBox.getSelectedId();
    // Id 0 means no item is selected, as after clear.
    if (id <= 0)
        return;
    // Command items carry no program, so the box returns to the last loaded preset and keeps
    // showing what is actually loaded.
    if (id == 9001 || id == 9002 || id == 9003)
    {
        presetBox.setSelectedId (lastPresetId, juce::dontSendNotification);
        return;
    }
    lastPresetId = id;
    processor.setCurrentProgram (id - 1);
    // The same factory-boundary test as in rebuildPresetMenu, applied to the program just chosen.
    presetBox.setItemEnabled (9002, id - 1 >= morvane::getNumFactoryPresets());
}

void MorvaneEditor::showSavePresetDialog() {}
void MorvaneEditor::savePresetDialogFinished (int) {}
void MorvaneEditor::askReplacePreset (const juce::String&) {}
void MorvaneEditor::replacePresetConfirmed (const juce::String&) {}
void MorvaneEditor::savePresetAndReport (const juce::String&) {}
void MorvaneEditor::deletePresetConfirmed (int) {}
void MorvaneEditor::showDialog (const juce::String&, const juce::String&, const juce::String&, std::function<void()>) {}
void MorvaneEditor::closeDialog() { dialog.reset(); }
