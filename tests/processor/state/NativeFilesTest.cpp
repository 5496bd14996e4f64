#include "processor/state/NativeFiles.h"

#include <gtest/gtest.h>

#include <functional>

using morvane::native::MoveResult;

namespace
{
// A fresh folder under the system's temporary one, removed with everything in it when this goes.
class ScratchFolder
{
public:
    ScratchFolder() :
        folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getNonexistentChildFile ("morvane-native-files", {}, false))
    {
        folder.createDirectory();
    }
    ~ScratchFolder() { folder.deleteRecursively(); }
    ScratchFolder (const ScratchFolder&) = delete;
    ScratchFolder& operator= (const ScratchFolder&) = delete;

    juce::File child (const juce::String& name) const { return folder.getChildFile (name); }

    juce::File folder;
};
} // namespace

// The migration's move on its own, onto each kind of entry that can be in the way: whatever is there stays as it
// was, and the file that was to move stays where it was. (The migration looks before it moves, which would
// hide a move that replaces; another instance can save in between.)
TEST (NativeFiles, MoveNeverReplacesWhatIsThere)
{
    const ScratchFolder scratch;
    ASSERT_TRUE (scratch.folder.isDirectory());
    const auto source = scratch.child ("Ash.wrellpreset");
    const struct
    {
        const char* what;
        std::function<bool (const juce::File&)> place;
        std::function<bool (const juce::File&)> isStillThere;
    } obstacles[] = {
        {"a file", [] (const juce::File& f) { return f.replaceWithText ("theirs"); },
         [] (const juce::File& f) { return f.loadFileAsString() == "theirs"; }},
        {"an empty file", [] (const juce::File& f) { return f.create().wasOk(); },
         [] (const juce::File& f) { return f.existsAsFile() && f.getSize() == 0; }},
        {"an empty folder", [] (const juce::File& f) { return f.createDirectory().wasOk(); },
         [] (const juce::File& f) { return f.isDirectory(); }},
        {"a folder",
         [] (const juce::File& f)
         { return f.createDirectory().wasOk() && f.getChildFile ("inner.txt").replaceWithText ("inner"); },
         [] (const juce::File& f) { return f.getChildFile ("inner.txt").loadFileAsString() == "inner"; }},
    };
    for (const auto& obstacle : obstacles)
    {
        SCOPED_TRACE (obstacle.what);
        const auto target = scratch.child ("Target.wrellpreset");
        ASSERT_TRUE (source.replaceWithText ("mine"));
        ASSERT_TRUE (obstacle.place (target));
        EXPECT_EQ (morvane::native::moveWithoutReplacing (source, target), MoveResult::targetExists);
        EXPECT_EQ (source.loadFileAsString(), "mine");
        EXPECT_TRUE (obstacle.isStillThere (target));
        ASSERT_TRUE (target.deleteRecursively());
    }

    // With the way clear it moves.
    const auto target = scratch.child ("Target.wrellpreset");
    EXPECT_EQ (morvane::native::moveWithoutReplacing (source, target), MoveResult::moved);
    EXPECT_FALSE (source.exists());
    EXPECT_EQ (target.loadFileAsString(), "mine");
}
