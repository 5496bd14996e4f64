#include "processor/state/UserPresetFixture.h"

#include <gtest/gtest.h>

// Where the user preset store behaves differently on Windows: the shell's own folders, file names that ignore
// case, replacing a file that exists, and names outside the ANSI code page.
#if JUCE_WINDOWS

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstring>
#include <vector>

using namespace morvane_test;

namespace
{
// One of the user's shell folders (a value of HKCU ...\Explorer\User Shell Folders) pointed elsewhere while this
// lives; what was there before comes back when it goes, also when the test fails on the way.
class RedirectedShellFolder
{
public:
    RedirectedShellFolder (const wchar_t* value, const juce::String& path) : name (value)
    {
        if (RegOpenKeyExW (HKEY_CURRENT_USER, keyPath, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
            return;
        DWORD size = 0;
        if (RegQueryValueExW (key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS)
        {
            previous.resize (size);
            hadValue = RegQueryValueExW (key, name, nullptr, &type, previous.data(), &size) == ERROR_SUCCESS;
        }
        const auto* text = path.toWideCharPointer();
        const auto bytes = static_cast<DWORD> ((std::wcslen (text) + 1) * sizeof (wchar_t));
        redirected =
            RegSetValueExW (key, name, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*> (text), bytes) == ERROR_SUCCESS;
    }
    ~RedirectedShellFolder()
    {
        if (key == nullptr)
            return;
        if (hadValue)
            RegSetValueExW (key, name, 0, type, previous.data(), static_cast<DWORD> (previous.size()));
        else
            RegDeleteValueW (key, name);
        RegCloseKey (key);
    }
    RedirectedShellFolder (const RedirectedShellFolder&) = delete;
    RedirectedShellFolder& operator= (const RedirectedShellFolder&) = delete;

    bool redirected = false;

private:
    static constexpr const wchar_t* keyPath =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    const wchar_t* name;
    HKEY key = nullptr;
    DWORD type = REG_EXPAND_SZ;
    bool hadValue = false;
    std::vector<BYTE> previous;
};

// Folders at the root of a drive that were not there at the start are removed again when this goes.
class NewAtTheRoot
{
public:
    NewAtTheRoot (const juce::File& root, const juce::StringArray& names)
    {
        for (const auto& folderName : names)
            if (!root.getChildFile (folderName).exists())
                folders.push_back (root.getChildFile (folderName));
    }
    ~NewAtTheRoot()
    {
        for (const auto& folder : folders)
            folder.deleteRecursively();
    }
    NewAtTheRoot (const NewAtTheRoot&) = delete;
    NewAtTheRoot& operator= (const NewAtTheRoot&) = delete;

    std::vector<juce::File> folders;
};

// Every FlushFileBuffers this program makes fails while this lives, as when the disk cannot take the data: the
// entry of the program's import table that its calls go through points at a stand-in.
class FailingFlush
{
public:
    FailingFlush()
    {
        slot = importSlot ("FlushFileBuffers");
        if (slot == nullptr || VirtualProtect (slot, sizeof (*slot), PAGE_READWRITE, &protection) == 0)
        {
            slot = nullptr;
            return;
        }
        original = *slot;
        *slot = reinterpret_cast<ULONG_PTR> (&refuse);
        calls = 0;
    }
    ~FailingFlush()
    {
        if (slot == nullptr)
            return;
        *slot = original;
        DWORD unused = 0;
        VirtualProtect (slot, sizeof (*slot), protection, &unused);
    }
    FailingFlush (const FailingFlush&) = delete;
    FailingFlush& operator= (const FailingFlush&) = delete;

    bool inPlace() const { return slot != nullptr; }
    static inline int calls = 0;

private:
    static BOOL WINAPI refuse (HANDLE)
    {
        ++calls;
        SetLastError (ERROR_DISK_FULL);
        return FALSE;
    }

    static ULONG_PTR* importSlot (const char* function)
    {
        auto* base = reinterpret_cast<unsigned char*> (GetModuleHandleW (nullptr));
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*> (base);
        const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*> (base + dos->e_lfanew);
        const auto& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        for (auto* module = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*> (base + imports.VirtualAddress);
             module->Name != 0; ++module)
        {
            if (_stricmp (reinterpret_cast<const char*> (base + module->Name), "kernel32.dll") != 0)
                continue;
            auto* names = reinterpret_cast<IMAGE_THUNK_DATA*> (base + module->OriginalFirstThunk);
            auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*> (base + module->FirstThunk);
            for (; names->u1.AddressOfData != 0; ++names, ++slots)
            {
                if (IMAGE_SNAP_BY_ORDINAL (names->u1.Ordinal))
                    continue;
                const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*> (base + names->u1.AddressOfData);
                if (std::strcmp (reinterpret_cast<const char*> (byName->Name), function) == 0)
                    return reinterpret_cast<ULONG_PTR*> (&slots->u1.Function);
            }
        }
        return nullptr;
    }

    ULONG_PTR* slot = nullptr;
    ULONG_PTR original = 0;
    DWORD protection = 0;
};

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

// Windows' file systems ignore case in every script: each pair is one file. Saving under the other spelling
// (after the replace question) rewrites that file under its own name and makes it the current program; the
// preset that was current before is never touched. A rescan finds the current preset again under any spelling.
TEST_F (UserPresets, WindowsNamesThatDifferOnlyInCaseBeyondAsciiAreOnePreset)
{
    const struct
    {
        const char* saved;
        const char* typed;
    } pairs[] = {
        {"D\xc3\xa4mon", "D\xc3\x84MON"},
        {"\xce\xa9mega", "\xcf\x89MEGA"},
        {"\xd0\x96\xd1\x83\xd0\xba", "\xd0\xb6\xd0\xa3\xd0\x9a"},
        {"\xc3\x89t\xc3\xa9", "\xc3\xa9T\xc3\x89"},
    };
    for (const auto& pair : pairs)
    {
        const juce::String saved = juce::CharPointer_UTF8 (pair.saved), typed = juce::CharPointer_UTF8 (pair.typed);
        SCOPED_TRACE (saved + " / " + typed);
        MorvaneProcessor processor;
        save (processor, saved, 0.25f);
        save (processor, "Other", 0.5f);
        ASSERT_TRUE (MorvaneProcessor::userPresetExists (typed)); // the file system's own answer

        save (processor, typed, 0.75f);
        juce::StringArray files{"Other.wrellpreset", saved + ".wrellpreset"};
        files.sort (true);
        EXPECT_EQ (filesInPresetFolder(), files);
        EXPECT_EQ (processor.getProgramName (processor.getCurrentProgram()), saved);
        const auto xml = juce::parseXML (preset (saved + ".wrellpreset"));
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("presetName"), typed);
        EXPECT_FLOAT_EQ (loaded (processor, programOf (processor, "Other")), 0.5f);
        EXPECT_FLOAT_EQ (loaded (processor, programOf (processor, saved)), 0.75f);

        // Renamed to the other spelling behind the store's back, it stays the current program after a delete.
        const auto aside = preset ("aside.tmp");
        ASSERT_TRUE (preset (saved + ".wrellpreset").moveFileTo (aside));
        ASSERT_TRUE (aside.moveFileTo (preset (typed + ".wrellpreset")));
        EXPECT_TRUE (processor.deleteUserPreset (programOf (processor, "Other")));
        EXPECT_EQ (processor.getUserPresetNames(), juce::StringArray (typed));
        EXPECT_EQ (processor.getCurrentProgram(), 23);

        EXPECT_TRUE (processor.deleteUserPreset (23));
        EXPECT_TRUE (filesInPresetFolder().isEmpty()) << filesInPresetFolder().joinIntoString (", ");
    }
}

// A roaming profile whose drive is gone: the shell gives no application data folder (JUCE's special location is
// empty), and there is no preset folder. Nothing is saved, listed or migrated, least of all at the root of the
// current drive, where the presets would be lost once the profile is back. The same for a documents folder
// that is gone: the migration reads nothing.
TEST_F (UserPresets, WindowsNoShellFolderMeansNoPresetFolder)
{
    const auto working = home.folder().getChildFile ("working");
    ASSERT_TRUE (working.createDirectory());
    const WorkingDirectory inWorking (working);
    const juce::File root (working.getFullPathName().substring (0, 3));
    ASSERT_TRUE (root.isRoot()) << root.getFullPathName();
    const NewAtTheRoot cleanUp (root, {"Kestrane", "Kestrane Music Company"});
    ASSERT_EQ (cleanUp.folders.size(), 2u) << "left from an earlier run at " << root.getFullPathName();

    const auto atRoot = [&root] (const char* path) { return root.getChildFile (path); };
    write (atRoot ("Kestrane/Morvane/Presets/Stray.wrellpreset"), presetWith (0.25f));
    write (atRoot ("Kestrane Music Company/WRELL/Presets/Rooted.wrellpreset"), presetWith (0.5f));
    write (legacy ("Old.wrellpreset"), presetWith (0.75f));
    const auto roaming = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    {
        const RedirectedShellFolder gone (L"AppData", "Q:\\Roaming");
        ASSERT_TRUE (gone.redirected);
        ASSERT_EQ (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName(), "");

        expectNoPresetFolder ("Stray");
    }
    EXPECT_EQ (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName(),
               roaming.getFullPathName());
    {
        const RedirectedShellFolder gone (L"Personal", "Q:\\Documents");
        ASSERT_TRUE (gone.redirected);
        ASSERT_EQ (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getFullPathName(), "");

        MorvaneProcessor processor;
        EXPECT_EQ (processor.getNumPrograms(), 23);
    }
    EXPECT_EQ (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getFullPathName(),
               documents.getFullPathName());
    EXPECT_TRUE (legacy ("Old.wrellpreset").existsAsFile());
    EXPECT_FALSE (home.presetFolder().exists());
    EXPECT_EQ (entriesOf (atRoot ("Kestrane/Morvane/Presets")), juce::StringArray ("Stray.wrellpreset"));
    EXPECT_EQ (entriesOf (atRoot ("Kestrane Music Company/WRELL/Presets")), juce::StringArray ("Rooted.wrellpreset"));
    EXPECT_TRUE (entriesOf (working).isEmpty());

    // With both folders back, the legacy file moves in as before.
    MorvaneProcessor processor;
    EXPECT_EQ (processor.getUserPresetNames(), juce::StringArray ("Old"));
}

// A save whose flush to the disk fails has not saved: it says so, and the old file stays whole with nothing
// beside it.
TEST_F (UserPresets, WindowsSaveWhoseFlushFailsKeepsTheOldFile)
{
    MorvaneProcessor processor;
    save (processor, "Night", 0.25f);
    const auto before = bytesOf (preset ("Night.wrellpreset"));
    {
        const FailingFlush failing;
        ASSERT_TRUE (failing.inPlace());
        setInUnits (processor, "droneLevel", 0.75f);
        EXPECT_FALSE (processor.saveUserPreset ("Night"));
        EXPECT_FALSE (processor.saveUserPreset ("Dawn"));
        EXPECT_GE (FailingFlush::calls, 2);
    }
    EXPECT_TRUE (bytesOf (preset ("Night.wrellpreset")) == before);
    EXPECT_EQ (filesInPresetFolder(), juce::StringArray ("Night.wrellpreset"));
    EXPECT_EQ (processor.getUserPresetNames(), juce::StringArray ("Night"));
    EXPECT_FLOAT_EQ (loaded (processor, 23), 0.25f);
}

#endif
