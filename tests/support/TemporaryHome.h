#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace morvane::support
{
#if JUCE_WINDOWS
// Windows takes the user's folders from the shell (SHGetSpecialFolderPath), never from the environment, so
// there is no home to point elsewhere: while this lives the product's own folders under the user's roaming
// application data and documents are fresh and empty, and whatever was there before waits beside them under
// another name. Meant for a throwaway profile (a fresh Wine prefix); nested ones stack. folder() is a fresh
// scratch folder under TEMP.
class TemporaryHome
{
public:
    explicit TemporaryHome (const char* prefix = "morvane-home") :
        scratch (juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile (juce::String (prefix) + "-", {}, false))
    {
        if (!scratch.createDirectory())
            std::abort();
        for (const auto& root : roots())
        {
            if (!root.exists())
                continue;
            const auto aside = root.getParentDirectory().getNonexistentChildFile (
                root.getFileName() + " (kept aside by " + prefix + ")", {}, false);
            if (!root.moveFileTo (aside))
                std::abort();
            keptAside.push_back ({root, aside});
        }
        path = scratch.getFullPathName().toStdString();
    }

    ~TemporaryHome()
    {
        for (const auto& root : roots())
            root.deleteRecursively();
        for (auto entry = keptAside.rbegin(); entry != keptAside.rend(); ++entry)
            entry->second.moveFileTo (entry->first);
        scratch.deleteRecursively();
    }

    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

    const std::string& folderPath() const { return path; }
    juce::File folder() const { return scratch; }
    juce::File presetFolder() const { return applicationData().getChildFile ("Kestrane/Morvane/Presets"); }
    juce::File legacyFolder() const { return documents().getChildFile ("Kestrane Music Company/WRELL/Presets"); }

private:
    static juce::File applicationData()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    }
    static juce::File documents() { return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory); }
    static std::vector<juce::File> roots()
    {
        return {applicationData().getChildFile ("Kestrane"), documents().getChildFile ("Kestrane Music Company")};
    }

    juce::File scratch;
    std::string path;
    std::vector<std::pair<juce::File, juce::File>> keptAside; // where it was, where it waits
};
#else
// Points HOME at a fresh empty folder (under TMPDIR) while it lives. Every processor scans and migrates the
// user's preset folders, whose places JUCE derives from HOME on every call: with this the tests, the host
// check and the fuzz targets never touch the real ones.
class TemporaryHome
{
public:
    explicit TemporaryHome (const char* prefix = "morvane-home")
    {
        if (const char* home = std::getenv ("HOME"))
            previous = home;

        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile (juce::String (prefix) + "-XXXXXX")
                           .getFullPathName()
                           .toStdString();
        if (mkdtemp (pattern.data()) == nullptr)
            std::abort();
        path = pattern;
        setenv ("HOME", path.c_str(), 1);
    }

    ~TemporaryHome()
    {
        if (previous.has_value())
            setenv ("HOME", previous->c_str(), 1);
        else
            unsetenv ("HOME");
        folder().deleteRecursively();
    }

    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

    const std::string& folderPath() const { return path; }
    juce::File folder() const { return juce::File (path); }
    juce::File presetFolder() const { return folder().getChildFile (".config/Kestrane/Morvane/Presets"); }
    juce::File legacyFolder() const { return folder().getChildFile ("Documents/Kestrane Music Company/WRELL/Presets"); }

private:
    std::string path;
    std::optional<std::string> previous;
};
#endif
} // namespace morvane::support
