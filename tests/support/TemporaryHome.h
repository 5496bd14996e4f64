#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace morvane::support
{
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
} // namespace morvane::support
