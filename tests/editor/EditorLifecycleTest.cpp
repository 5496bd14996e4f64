#include "EditorTestSupport.h"
#include "MessageLoop.h"
#include "processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <malloc.h>

namespace
{
using morvane_test::normalisedValues;

std::unique_ptr<MorvaneEditor> openEditor (MorvaneProcessor& processor)
{
    return std::unique_ptr<MorvaneEditor> (dynamic_cast<MorvaneEditor*> (processor.createEditor()));
}

#if JUCE_WINDOWS
// The C runtime's heap block by block, the large ones (such as the art images) among them.
size_t heapInUse()
{
    _HEAPINFO entry{};
    size_t used = 0;
    while (_heapwalk (&entry) == _HEAPOK)
        if (entry._useflag == _USEDENTRY)
            used += entry._size;
    return used;
}
#else
// Large blocks such as the art images are mapped on their own, so both kinds count.
size_t heapInUse()
{
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}
#endif

// A host closes and reopens the window at will: the editor only reads the processor, and takes
// everything it made with it.
TEST (EditorLifecycle, ReopeningChangesNothingAndLeaksNothing)
{
    MorvaneProcessor processor;
    morvane_test::scrambleParameters (processor, 7);
    processor.setCurrentProgram (4);
    morvane_test::scrambleParameters (processor, 8);
    const auto values = normalisedValues (processor);

    // Messages the editors post are run between openings, as a host's loop would run them; the first
    // openings fill caches (fonts, typefaces, images) that live for the whole program.
    for (int i = 0; i < 2; ++i)
    {
        openEditor (processor).reset();
        morvane_test::dispatchPendingMessages();
    }

    const auto heapBefore = heapInUse();
    for (int i = 0; i < 8; ++i)
    {
        auto editor = openEditor (processor);
        ASSERT_NE (editor, nullptr);
        editor->timerCallback();
        EXPECT_EQ (editor->presetBox.getSelectedId(), 5);
        editor.reset();
        morvane_test::dispatchPendingMessages();
    }
    const auto heapAfter = heapInUse();

    EXPECT_EQ (normalisedValues (processor), values);
    EXPECT_EQ (processor.getCurrentProgram(), 4);
    // One editor holds megabytes (the two art images alone); eight must leave next to nothing behind.
    EXPECT_LT (heapAfter, heapBefore + 256 * 1024) << heapBefore << " -> " << heapAfter;

    // Nothing of the editors is still listening to the processor.
    for (auto* p : morvane_test::rangedParameters (processor))
        p->setValueNotifyingHost (1.0f - p->getValue());
    processor.keyboardState.noteOn (1, 60, 1.0f);
    processor.keyboardState.allNotesOff (1);
}

TEST (EditorLifecycle, OpeningRescansTheUserPresets)
{
    morvane_test::TemporaryHome home;
    MorvaneProcessor processor;
    ASSERT_TRUE (processor.saveUserPreset ("Crypt"));
    const auto file = MorvaneProcessor::userPresetFile ("Crypt");
    ASSERT_TRUE (file.copyFileTo (file.getSiblingFile ("Vault" + file.getFileExtension())));
    EXPECT_FALSE (processor.getUserPresetNames().contains ("Vault"));

    auto editor = openEditor (processor);
    EXPECT_TRUE (processor.getUserPresetNames().contains ("Vault"));

    bool listed = false;
    for (int i = 0; i < editor->presetBox.getNumItems(); ++i)
        listed = listed || editor->presetBox.getItemText (i) == "Vault";
    EXPECT_TRUE (listed);
}

TEST (EditorLifecycle, EditorsOfTwoProcessorsStayApart)
{
    MorvaneProcessor first;
    MorvaneProcessor second;
    auto a = openEditor (first);
    auto b = openEditor (second);

    a->knobs.front()->slider.setValue (a->knobs.front()->slider.getMaximum(), juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (morvane_test::parameter (first, "droneLevel").getValue(), 1.0f);
    EXPECT_NE (morvane_test::parameter (second, "droneLevel").getValue(), 1.0f);
    EXPECT_NE (b->knobs.front()->slider.getValue(), a->knobs.front()->slider.getValue());
}
} // namespace
