#pragma once

#include "processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

// What the user preset tests share, on every platform.
namespace morvane_test
{
// A preset that sets droneLevel, padded with elements no parameter reads to about the size of a saved one.
inline juce::String presetWith (float droneLevel, int padding = 60)
{
    juce::String text ("<MORVANE>\n  <PARAM id=\"droneLevel\" value=\"" + juce::String (droneLevel) + "\"/>\n");
    for (int i = 0; i < padding; ++i)
        text << "  <PARAM id=\"unused" << i << "\" value=\"0.123456789\"/>\n";
    return text + "</MORVANE>\n";
}

// The process's working folder while it lives: where JUCE puts a path it takes for relative.
class WorkingDirectory
{
public:
    explicit WorkingDirectory (const juce::File& folder) : previous (juce::File::getCurrentWorkingDirectory())
    {
        folder.setAsCurrentWorkingDirectory();
    }
    ~WorkingDirectory() { previous.setAsCurrentWorkingDirectory(); }
    WorkingDirectory (const WorkingDirectory&) = delete;
    WorkingDirectory& operator= (const WorkingDirectory&) = delete;

private:
    juce::File previous;
};

class UserPresets : public ::testing::Test
{
protected:
    static void write (const juce::File& file, const juce::String& text = "<MORVANE/>")
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (text));
    }

    static juce::StringArray entriesOf (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (file.getFileName());
        names.sort (true);
        return names;
    }

    // Joined by hand: getChildFile would take a name starting with "~" for a home folder.
    static juce::File child (const juce::File& folder, const juce::String& fileName)
    {
        return juce::File (folder.getFullPathName() + "/" + fileName);
    }
    juce::File preset (const juce::String& fileName) const { return child (home.presetFolder(), fileName); }
    juce::File legacy (const juce::String& fileName) const { return child (home.legacyFolder(), fileName); }

    juce::StringArray filesInPresetFolder() const { return entriesOf (home.presetFolder()); }

    // Without a preset folder a processor lists the factory presets only, finds no preset (not even one whose
    // file is where a relative folder would lead) and saves none.
    static void expectNoPresetFolder (const juce::String& strayPreset)
    {
        EXPECT_EQ (MorvaneProcessor::userPresetFolder().getFullPathName(), "");
        MorvaneProcessor processor;
        EXPECT_EQ (processor.getNumPrograms(), 23);
        EXPECT_FALSE (MorvaneProcessor::userPresetExists (strayPreset));
        EXPECT_FALSE (processor.saveUserPreset ("Night"));
        EXPECT_EQ (processor.getNumPrograms(), 23);
    }

    int programOf (MorvaneProcessor& processor, const juce::String& name) const
    {
        const auto index = processor.getUserPresetNames().indexOf (name);
        return index < 0 ? -1 : 23 + index;
    }

    TemporaryHome home;
};

struct ChangeRecorder : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        ++calls;
        last = details;
    }

    int calls = 0;
    ChangeDetails last;
};
} // namespace morvane_test
