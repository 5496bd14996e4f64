#include "processor/FactoryPresets.h"
#include "processor/MorvaneProcessor.h"

namespace
{
const juce::String presetPattern ("*.wrellpreset");
const juce::String presetExtension (".wrellpreset");

// The folder an older product kept its presets in; emptied and removed as its files move over.
juce::File legacyPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Kestrane Music Company")
        .getChildFile ("WRELL")
        .getChildFile ("Presets");
}

// The file name a preset name maps to, without extension; empty when nothing legal is left.
juce::String presetFileStem (const juce::String& name) { return juce::File::createLegalFileName (name.trim()); }

bool isEmptyFolder (const juce::File& folder)
{
    return folder.isDirectory() && folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*") == 0;
}
} // namespace

juce::File MorvaneProcessor::userPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Kestrane")
        .getChildFile ("Morvane")
        .getChildFile ("Presets");
}

juce::File MorvaneProcessor::userPresetFile (const juce::String& name)
{
    return userPresetFolder().getChildFile (presetFileStem (name) + presetExtension);
}

bool MorvaneProcessor::userPresetExists (const juce::String& name)
{
    // A name without a legal character never has a file of its own (saving refuses it).
    return presetFileStem (name).isNotEmpty() && userPresetFile (name).existsAsFile();
}

juce::StringArray MorvaneProcessor::getUserPresetNames() const
{
    const juce::ScopedLock lock (userPresetLock);
    return userPresetNames;
}

void MorvaneProcessor::migrateLegacyPresets (const juce::File& destinationFolder)
{
    const auto legacyFolder = legacyPresetFolder();
    if (!legacyFolder.isDirectory())
        return;

    destinationFolder.createDirectory();

    for (const auto& file : legacyFolder.findChildFiles (juce::File::findFiles, false, presetPattern))
    {
        const auto target = destinationFolder.getChildFile (file.getFileName());
        if (!target.exists())
            file.moveFileTo (target);
    }

    // Innermost first. rmdir never removes a folder that still holds anything, and a folder that does
    // keeps every folder above it, so the loop stops there.
    const auto wrellFolder = legacyFolder.getParentDirectory();
    for (const auto& folder : {legacyFolder, wrellFolder, wrellFolder.getParentDirectory()})
    {
        if (!isEmptyFolder (folder) || !folder.deleteFile())
            break;
    }
}

void MorvaneProcessor::scanUserPresets()
{
    const auto folder = userPresetFolder();
    migrateLegacyPresets (folder);

    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, presetPattern))
        names.add (file.getFileNameWithoutExtension());
    names.sortNatural();

    const juce::ScopedLock lock (userPresetLock);
    userPresetNames.swapWith (names);
}

bool MorvaneProcessor::saveUserPreset (const juce::String& name)
{
    const auto trimmed = name.trim();
    // A name of nothing but characters a file name cannot hold would give the bare ".wrellpreset", which
    // could never be loaded again: refuse it rather than guess another name that might already be taken.
    if (trimmed.isEmpty() || presetFileStem (trimmed).isEmpty())
        return false;

    if (!userPresetFolder().createDirectory())
        return false;

    auto state = parameters.copyState();
    state.setProperty ("presetName", trimmed, nullptr);

    const auto file = userPresetFile (trimmed);
    const auto xml = state.createXml();
    if (xml == nullptr || !xml->writeTo (file))
        return false;

    scanUserPresets();
    selectProgramByName (file.getFileNameWithoutExtension());
    tellHostProgramChanged();
    return true;
}

bool MorvaneProcessor::deleteUserPreset (int programNumber)
{
    // Only listed user programs: a number past the list has no name, and the bare ".wrellpreset" it would
    // lead to may be another preset's file.
    if (programNumber < morvane::getNumFactoryPresets() || programNumber >= getNumPrograms())
        return false;

    // A listed name whose file name rule leads to a different file (characters a file name cannot hold,
    // white space at either end) must not delete that other preset.
    const auto name = getProgramName (programNumber);
    const auto file = userPresetFile (name);
    const auto deleted = file.getFileNameWithoutExtension() == name && file.deleteFile();

    scanUserPresets();
    if (currentProgram >= getNumPrograms())
        currentProgram = 0;
    tellHostProgramChanged();
    return deleted;
}

void MorvaneProcessor::tellHostProgramChanged()
{
    if (currentProgram >= 0 && currentProgram < programsAtCreation)
        updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withProgramChanged (true));
}
