#include "processor/MorvaneProcessor.h"
#include "processor/state/FactoryPresets.h"
#include "processor/state/NativeFiles.h"
#include "processor/state/PresetFiles.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
const juce::String presetPattern ("*.wrellpreset");
const juce::String presetExtension (".wrellpreset");

// The folder an older product kept its presets in; emptied and removed as its files move over. None without
// a documents folder.
juce::File legacyPresetFolder()
{
    const auto documents = morvane::native::userFolder (morvane::native::UserFolder::documents);
    if (documents == juce::File())
        return {};
    return documents.getChildFile ("Kestrane Music Company").getChildFile ("WRELL").getChildFile ("Presets");
}

// The file name a preset name maps to, without extension; empty when nothing legal is left. Trimmed again
// after the removal, since a file name ending in a space would be listed under a name that leads elsewhere.
juce::String presetFileStem (const juce::String& name) { return juce::File::createLegalFileName (name.trim()).trim(); }

bool isEmptyFolder (const juce::File& folder)
{
    return folder.isDirectory() && folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*") == 0;
}

// The entry listed for a file: the one of that very spelling first, then one the file system takes for the
// same file. A folder that keeps case (Wine's, over a Linux one) can hold both "Dark" and "dark", and each
// listed entry must stay its own.
int indexOfFile (const juce::Array<juce::File>& files, const juce::File& file)
{
    for (int i = 0; i < files.size(); ++i)
        if (files.getReference (i).getFullPathName() == file.getFullPathName())
            return i;
    for (int i = 0; i < files.size(); ++i)
        if (morvane::native::sameEntry (files.getReference (i).getFullPathName(), file.getFullPathName()))
            return i;
    return -1;
}

// The file a name saves to, or none when it can have none of its own: no preset folder, no legal character
// left (the bare ".wrellpreset" could never be loaded again), or on Windows the name of a device.
juce::File ownPresetFile (const juce::String& name)
{
    const auto file = MorvaneProcessor::userPresetFile (name);
    if (file == juce::File() || presetFileStem (name).isEmpty() || morvane::native::isDeviceName (file.getFileName()))
        return {};
    return file;
}
} // namespace

juce::File MorvaneProcessor::userPresetFolder()
{
    // None when the shell or the environment gives no folder: nothing is then saved, listed or migrated.
    const auto applicationData = morvane::native::userFolder (morvane::native::UserFolder::applicationData);
    if (applicationData == juce::File())
        return {};
    return applicationData.getChildFile ("Kestrane").getChildFile ("Morvane").getChildFile ("Presets");
}

juce::File MorvaneProcessor::userPresetFile (const juce::String& name)
{
    return morvane::childFile (userPresetFolder(), presetFileStem (name) + presetExtension);
}

bool MorvaneProcessor::userPresetExists (const juce::String& name)
{
    // A name that saving refuses never has a file of its own; on Windows a device "exists" too.
    const auto file = ownPresetFile (name);
    return file != juce::File() && file.existsAsFile();
}

juce::StringArray MorvaneProcessor::getUserPresetNames() const
{
    const juce::ScopedLock lock (userPresetLock);
    return userPresetNames;
}

juce::File MorvaneProcessor::getUserPresetFile (int programNumber) const
{
    const auto numFactory = morvane::getNumFactoryPresets();
    if (programNumber < numFactory)
        return {};
    const juce::ScopedLock lock (userPresetLock);
    return userPresetFiles[programNumber - numFactory];
}

void MorvaneProcessor::migrateLegacyPresets (const juce::File& destinationFolder)
{
    const auto legacyFolder = legacyPresetFolder();
    if (destinationFolder == juce::File() || legacyFolder == juce::File() || !legacyFolder.isDirectory())
        return;

    destinationFolder.createDirectory();

    // A file moves only when it is a regular one and lands whole; otherwise it stays to be tried again.
    for (const auto& file : legacyFolder.findChildFiles (juce::File::findFiles, false, presetPattern))
        morvane::moveVerified (file, morvane::childFile (destinationFolder, file.getFileName()));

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

    // Only regular files: a FIFO or a device would hang or flood a load. A name that is not UTF-8 is left out
    // too (it stays on disk): JUCE's string functions cut it into another name that no host can show.
    std::vector<std::pair<juce::String, juce::File>> found;
    const auto files = folder == juce::File() ? juce::Array<juce::File>()
                                              : folder.findChildFiles (juce::File::findFiles, false, presetPattern);
    for (const auto& file : files)
    {
        const auto fileName = file.getFileName(); // kept alive: toRawUTF8 points into it
        const auto* raw = fileName.toRawUTF8();
        if (juce::CharPointer_UTF8::isValidString (raw, (int) std::strlen (raw)) && morvane::isRegularFile (file))
            found.emplace_back (file.getFileNameWithoutExtension(), file);
    }
    std::stable_sort (found.begin(), found.end(),
                      [] (const auto& a, const auto& b) { return a.first.compareNatural (b.first) < 0; });

    juce::StringArray names;
    juce::Array<juce::File> listed;
    for (const auto& [name, file] : found)
    {
        names.add (name);
        listed.add (file);
    }

    // The current user program keeps naming the preset whose sound is loaded, wherever the new list puts
    // it, or none once it is gone; a host's change meanwhile wins.
    auto program = currentProgram.load();
    const auto followed = getUserPresetFile (program);
    const auto index = followed == juce::File() ? -1 : indexOfFile (listed, followed);
    {
        const juce::ScopedLock lock (userPresetLock);
        userPresetNames.swapWith (names);
        userPresetFiles.swapWith (listed);
        ++userPresetListVersion;
    }
    if (followed != juce::File())
        currentProgram.compare_exchange_strong (program, index < 0 ? -1 : morvane::getNumFactoryPresets() + index);
}

bool MorvaneProcessor::saveUserPreset (const juce::String& name)
{
    const auto trimmed = name.trim();
    // Refused before anything is written: rather than guess another name, which might already be taken.
    const auto target = ownPresetFile (trimmed);
    if (trimmed.isEmpty() || target == juce::File())
        return false;

    if (!userPresetFolder().createDirectory())
        return false;

    auto state = parameters.copyState();
    state.setProperty ("presetName", trimmed, nullptr);

    // Written in full into memory first (the same text JUCE writes to a file), so that what reaches the disk
    // can be checked before it replaces anything: a full disk must not leave a cut preset behind.
    const auto xml = state.createXml();
    if (xml == nullptr)
        return false;
    juce::MemoryOutputStream text;
    xml->writeTo (text);

    // Where names ignore case, "dark" is the file of a preset listed as "Dark": that file is rewritten under its
    // own name, so the list shows the preset the replace question was about, as it did before.
    const auto file = morvane::existingSpelling (target);
    if (!morvane::replaceWithVerifiedData (file, text.getMemoryBlock()))
        return false;

    scanUserPresets();
    selectProgramByFile (file);
    tellHostProgramChanged();
    return true;
}

void MorvaneProcessor::selectProgramByFile (const juce::File& file)
{
    const juce::ScopedLock lock (userPresetLock);
    const auto index = indexOfFile (userPresetFiles, file);
    if (index >= 0)
        currentProgram = morvane::getNumFactoryPresets() + index;
}

bool MorvaneProcessor::deleteUserPreset (int programNumber)
{
    // Only listed user programs: a number past the list has no name, and the bare ".wrellpreset" it would
    // lead to may be another preset's file.
    if (programNumber < morvane::getNumFactoryPresets() || programNumber >= getNumPrograms())
        return false;

    // The file the entry was listed from, never one its name might lead to by the naming rule.
    const auto file = getUserPresetFile (programNumber);
    const auto deleted = file != juce::File() && file.deleteFile();

    scanUserPresets();
    if (currentProgram >= getNumPrograms())
        currentProgram = 0;
    tellHostProgramChanged();
    return deleted;
}

void MorvaneProcessor::tellHostProgramChanged()
{
    const auto program = currentProgram.load();
    if (program >= 0 && program < programsAtCreation)
        updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withProgramChanged (true));
}
