#include "EditorTestSupport.h"
#include "processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using morvane_test::OpenEditor;

int repaintsOver (MorvaneEditor& editor, int ticks)
{
    const int before = editor.regionRepaints;
    for (int i = 0; i < ticks; ++i)
        editor.timerCallback();
    return editor.regionRepaints - before;
}

// The timer repaints a region only when its pixels change: with the MORVANE macro at 0 the title's flicker
// never shows, so an idle window repaints nothing at all.
TEST (EditorIdle, NothingIsRepaintedWhenNothingChanges)
{
    OpenEditor open;
    auto& editor = *open.editor;
    editor.stopTimer();
    morvane_test::parameter (*open.processor, "wrell").setValueNotifyingHost (0.0f);

    EXPECT_EQ (repaintsOver (editor, 400), 0);

    // At 1 the title flickers, and each visible change repaints it.
    morvane_test::parameter (*open.processor, "wrell").setValueNotifyingHost (1.0f);
    EXPECT_GT (repaintsOver (editor, 400), 40);
}

// The flash box is drawn at full strength for its first 37 ticks and only then fades: it is repainted once
// per tick of the fade, the last one clearing it, and never after.
TEST (EditorIdle, TheFlashRepaintsOnlyWhileItFades)
{
    OpenEditor open;
    auto& editor = *open.editor;
    editor.stopTimer();
    morvane_test::parameter (*open.processor, "wrell").setValueNotifyingHost (0.0f);

    // The roll may move the macro too; back at 0 the title is repainted once, to full opacity.
    editor.raiseHellButton.onClick();
    morvane_test::parameter (*open.processor, "wrell").setValueNotifyingHost (0.0f);
    EXPECT_LE (repaintsOver (editor, 1), 1);
    EXPECT_EQ (repaintsOver (editor, 35), 0);
    const int fading = repaintsOver (editor, 48);
    EXPECT_GE (fading, 44);
    EXPECT_LE (fading, 48);
    EXPECT_EQ (editor.flashLevel, 0.0f);
    EXPECT_EQ (repaintsOver (editor, 50), 0);
}
} // namespace
