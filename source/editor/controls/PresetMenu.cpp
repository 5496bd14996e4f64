// The preset box's items and commands, and the save, replace and delete dialogs.
#include "editor/MorvaneEditor.h"

#include "processor/MorvaneProcessor.h"
#include "processor/state/FactoryPresets.h"

namespace
{
constexpr int noUserPresetsItemId = 8999;
constexpr int showFolderItemId = 9001;
constexpr int deleteItemId = 9002;
constexpr int refreshItemId = 9003;

using EditorPointer = juce::Component::SafePointer<MorvaneEditor>;

juce::String quoted (const juce::String& name) { return "\"" + name + "\""; }

// Only a listed user preset can be deleted: a program number past the list (a rescan after files vanished)
// has no name, and offering to delete "" would lead nowhere.
bool isListedUserProgram (MorvaneProcessor& processor, int program)
{
    return program >= morvane::getNumFactoryPresets() && program < processor.getNumPrograms();
}

// Every dialog is a child of the editor, centred on it, and modal with a callback. Modal loops are off in
// this build, so the result always arrives through the callback, after the message loop has run.
void presentModally (juce::Component& editor, juce::AlertWindow& window, std::function<void (int)> onResult)
{
    editor.addAndMakeVisible (window);
    window.setCentrePosition (editor.getWidth() / 2, editor.getHeight() / 2);
    window.enterModalState (true, juce::ModalCallbackFunction::create (std::move (onResult)), false);
}

void openInFileBrowser (const juce::File& folder)
{
    // Created first so that there is something to show; when that fails the command quietly opens nothing.
    folder.createDirectory();
    if (folder.isDirectory())
        folder.startAsProcess();
}
} // namespace

void MorvaneEditor::rebuildPresetMenu()
{
    const int factoryCount = morvane::getNumFactoryPresets();

    presetBox.clear (juce::dontSendNotification);
    presetBox.addSectionHeading ("FACTORY PRESETS");
    for (int i = 0; i < factoryCount; ++i)
        presetBox.addItem (processor.getProgramName (i), i + 1);

    presetMenuListVersion = processor.getUserPresetListVersion();
    const auto userNames = processor.getUserPresetNames();
    presetBox.addSeparator();
    presetBox.addSectionHeading ("USER PRESETS");
    if (userNames.isEmpty())
    {
        presetBox.addItem ("(none yet: click SAVE)", noUserPresetsItemId);
        presetBox.setItemEnabled (noUserPresetsItemId, false);
    }
    for (int i = 0; i < userNames.size(); ++i)
        if (userNames[i].isNotEmpty()) // the combo box refuses empty texts
            presetBox.addItem (userNames[i], factoryCount + i + 1);

    const int current = processor.getCurrentProgram();
    presetBox.addSeparator();
    presetBox.addItem ("Delete current user preset...", deleteItemId);
    presetBox.setItemEnabled (deleteItemId, isListedUserProgram (processor, current));
    presetBox.addItem ("Refresh preset list", refreshItemId);
    presetBox.addItem ("Show presets folder", showFolderItemId);

    // A number without an item leaves the box without a selection.
    lastPresetId = current + 1;
    presetBox.setSelectedId (lastPresetId, juce::dontSendNotification);
}

void MorvaneEditor::showCurrentProgram()
{
    // Left alone while the user is in a dialog or holds the menu open.
    if (dialog != nullptr || presetBox.isPopupActive())
        return;

    if (processor.getUserPresetListVersion() != presetMenuListVersion)
    {
        rebuildPresetMenu();
        return;
    }

    // A number without an item (none, or past the list) is shown as no selection once, not on every tick.
    const int program = processor.getCurrentProgram();
    const int id = program + 1;
    if (presetBox.getSelectedId() == id || (id == lastPresetId && presetBox.indexOfItemId (id) < 0))
        return;
    lastPresetId = id;
    presetBox.setSelectedId (id, juce::dontSendNotification);
    presetBox.setItemEnabled (deleteItemId, isListedUserProgram (processor, program));
}

void MorvaneEditor::presetBoxChanged()
{
    const int id = presetBox.getSelectedId();
    if (id <= 0)
        return;

    if (id == showFolderItemId || id == deleteItemId || id == refreshItemId)
    {
        // A command never stays shown in the box.
        presetBox.setSelectedId (lastPresetId, juce::dontSendNotification);

        if (id == showFolderItemId)
        {
            openInFileBrowser (MorvaneProcessor::userPresetFolder());
        }
        else if (id == refreshItemId)
        {
            processor.scanUserPresets();
            rebuildPresetMenu();
        }
        else
        {
            const int number = processor.getCurrentProgram();
            if (!isListedUserProgram (processor, number))
                return;
            const auto name = processor.getProgramName (number);
            showDialog ("Delete Preset", "Delete the user preset " + quoted (name) + "?\nThis can't be undone.",
                        "Delete", [this, number] { deletePresetConfirmed (number); });
        }
        return;
    }

    lastPresetId = id;
    processor.setCurrentProgram (id - 1);
    presetBox.setItemEnabled (deleteItemId, isListedUserProgram (processor, id - 1));
}

void MorvaneEditor::showSavePresetDialog()
{
    if (dialog != nullptr)
        return;

    // Only a name that saves back into the loaded preset's own file: Return twice must never replace another.
    const int current = processor.getCurrentProgram();
    const auto currentName = processor.getProgramName (current);
    const auto listedFile = processor.getUserPresetFile (current);
    const auto initialName = listedFile != juce::File() && MorvaneProcessor::userPresetFile (currentName) == listedFile
                                 ? currentName
                                 : juce::String();

    dialog = std::make_unique<juce::AlertWindow> ("SAVE PRESET", "Name your preset:", juce::MessageBoxIconType::NoIcon,
                                                  this);
    dialog->setLookAndFeel (&lookAndFeel);
    dialog->addTextEditor ("name", initialName, "Preset name", false);
    auto* field = dialog->getTextEditor ("name");
    // addTextEditor gives the field the combo-box outline of JUCE's own scheme; the palette's come back here.
    field->setColour (juce::TextEditor::outlineColourId, lookAndFeel.findColour (juce::TextEditor::outlineColourId));
    field->setColour (juce::TextEditor::focusedOutlineColourId,
                      lookAndFeel.findColour (juce::TextEditor::focusedOutlineColourId));
    field->applyFontToAllText (juce::Font (15.0f, juce::Font::bold));
    field->setInputRestrictions (60, {});
    dialog->addButton ("SAVE", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("CANCEL", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    presentModally (*this, *dialog,
                    [editor = EditorPointer (this)] (int result)
                    {
                        if (editor != nullptr)
                            editor->savePresetDialogFinished (result);
                    });

    // Return twice (SAVE, then REPLACE) saves over the current user preset.
    field->grabKeyboardFocus();
    field->selectAll();
}

void MorvaneEditor::savePresetDialogFinished (int result)
{
    if (dialog == nullptr)
        return;

    const auto name = dialog->getTextEditorContents ("name").trim();
    closeDialog();
    if (result != 1 || name.isEmpty())
        return;

    // Posted after the close, so that the next dialog finds the way clear.
    const EditorPointer editor (this);
    if (MorvaneProcessor::userPresetExists (name))
        juce::MessageManager::callAsync (
            [editor, name]
            {
                if (editor != nullptr)
                    editor->askReplacePreset (name);
            });
    else
        juce::MessageManager::callAsync (
            [editor, name]
            {
                if (editor != nullptr)
                    editor->savePresetAndReport (name);
            });
}

void MorvaneEditor::askReplacePreset (const juce::String& name)
{
    showDialog ("PRESET EXISTS", "A preset named " + quoted (name) + " already exists.\nReplace it?", "Replace",
                [this, name] { replacePresetConfirmed (name); });
}

void MorvaneEditor::replacePresetConfirmed (const juce::String& name)
{
    // After the question has gone, so that a failure can show its own dialog.
    juce::MessageManager::callAsync (
        [editor = EditorPointer (this), name]
        {
            if (editor != nullptr)
                editor->savePresetAndReport (name);
        });
}

void MorvaneEditor::savePresetAndReport (const juce::String& name)
{
    if (!processor.saveUserPreset (name))
        showDialog ("SAVE FAILED",
                    "Couldn't write the preset file to:\n" + MorvaneProcessor::userPresetFolder().getFullPathName(),
                    "OK", nullptr);

    // After a save the new preset is the current program, so it shows selected.
    rebuildPresetMenu();
}

void MorvaneEditor::deletePresetConfirmed (int programNumber)
{
    if (isListedUserProgram (processor, programNumber))
        processor.deleteUserPreset (programNumber);
    rebuildPresetMenu();
}

void MorvaneEditor::showDialog (const juce::String& title,
                                const juce::String& message,
                                const juce::String& confirmText,
                                std::function<void()> onOk)
{
    // One preset dialog at a time; a second request is dropped.
    if (dialog != nullptr)
        return;

    dialog = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::NoIcon, this);
    dialog->setLookAndFeel (&lookAndFeel);
    dialog->addButton (confirmText.toUpperCase(), 1, juce::KeyPress (juce::KeyPress::returnKey));
    if (onOk != nullptr)
        dialog->addButton ("CANCEL", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    presentModally (*this, *dialog,
                    [editor = EditorPointer (this), onOk = std::move (onOk)] (int result)
                    {
                        if (editor == nullptr)
                            return;
                        editor->closeDialog();
                        if (result == 1 && onOk != nullptr)
                            onOk();
                    });
}

void MorvaneEditor::closeDialog()
{
    // Deleted later: this runs inside the dialog's own modal callback.
    juce::MessageManager::callAsync (
        [editor = EditorPointer (this)]
        {
            if (editor != nullptr)
                editor->dialog.reset();
        });
}
