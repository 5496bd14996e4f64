#include "processor/ExpectedParameterOrder.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace
{
// The file's text with its line comments blanked out, so an id a comment names is not counted.
juce::String codeOf (const juce::File& file)
{
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    for (auto& line : lines)
    {
        bool inString = false;
        for (int i = 0; i + 1 < line.length(); ++i)
        {
            if (line[i] == '\\' && inString)
                ++i;
            else if (line[i] == '\'' && !inString)
            {
                // A character literal; an apostrophe that opens none (in prose) ends the scan of its line.
                const auto end = line.indexOfChar (i + (line[i + 1] == '\\' ? 3 : 2), '\'');
                if (end < 0)
                    break;
                i = end;
            }
            else if (line[i] == '"')
                inString = !inString;
            else if (!inString && line[i] == '/' && line[i + 1] == '/')
            {
                line = line.substring (0, i);
                break;
            }
        }
    }
    return lines.joinIntoString ("\n");
}
} // namespace

// A parameter is described once, in the table; the factory presets keep their own id and value records.
TEST (ParameterIds, NoSourceFileButTheTableAndThePresetsSpellsOne)
{
    const juce::File sourceRoot (MORVANE_SOURCE_DIR);
    const juce::StringArray allowed{"processor/ParameterTable.h", "processor/state/FactoryPresets.cpp"};
    const auto files = sourceRoot.findChildFiles (juce::File::findFiles, true, "*.h;*.cpp");
    ASSERT_GT (files.size(), 50);

    bool tableSeen = false;
    for (const auto& file : files)
    {
        const auto path = file.getRelativePathFrom (sourceRoot).replaceCharacter ('\\', '/');
        if (allowed.contains (path))
        {
            tableSeen = tableSeen || path == allowed[0];
            continue;
        }
        const auto code = codeOf (file);
        for (const auto& p : morvane_test::expectedOrder())
            EXPECT_FALSE (code.contains ("\"" + juce::String (p.id) + "\"")) << path << " spells \"" << p.id << "\"";
    }
    EXPECT_TRUE (tableSeen);
}
