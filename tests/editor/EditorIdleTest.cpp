#include "EditorTestSupport.h"
#include "processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using morvane_test::OpenEditor;
using morvane_test::pointerEventAt;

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

juce::TooltipWindow* tooltipWindowOf (MorvaneEditor& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* tip = dynamic_cast<juce::TooltipWindow*> (child))
            return tip;
    return nullptr;
}

void tick (MorvaneEditor& editor, int ticks)
{
    for (int i = 0; i < ticks; ++i)
        editor.timerCallback();
}

// A tooltip window polls the pointer (an X round trip) several times a second for as long as it exists: it
// exists only while the pointer moves over the editor, until the pointer has rested long enough that no tip
// is due, and while it shows a tip.
TEST (EditorIdle, TheTooltipWindowExistsOnlyWhileThePointerMoves)
{
    OpenEditor open;
    auto& editor = *open.editor;
    editor.stopTimer();
    const int rest = MorvaneEditor::tooltipRestTicks;

    EXPECT_EQ (tooltipWindowOf (editor), nullptr);
    tick (editor, 2 * rest);
    EXPECT_EQ (tooltipWindowOf (editor), nullptr);

    // Hovering a control brings it, in front of every other child.
    editor.mouseMove (pointerEventAt (editor.saveButton));
    auto* tip = tooltipWindowOf (editor);
    ASSERT_NE (tip, nullptr);
    EXPECT_EQ (editor.getChildComponent (editor.getNumChildComponents() - 1), tip);
    EXPECT_FALSE (tip->isVisible());

    // Each movement starts the rest again; a second movement brings no second window.
    tick (editor, rest - 1);
    editor.mouseMove (pointerEventAt (editor.raiseHellButton));
    EXPECT_EQ (tooltipWindowOf (editor), tip);
    tick (editor, rest - 1);
    EXPECT_EQ (tooltipWindowOf (editor), tip);
    tick (editor, 1);
    EXPECT_EQ (tooltipWindowOf (editor), nullptr);

    // A tip on show keeps it however long the pointer rests; once the tip is gone the rest counts again.
    editor.mouseEnter (pointerEventAt (editor.saveButton));
    tip = tooltipWindowOf (editor);
    ASSERT_NE (tip, nullptr);
    tip->displayTip (editor.saveButton.getScreenBounds().getCentre(), editor.saveButton.getTooltip());
    ASSERT_TRUE (tip->isVisible());
    tick (editor, 5 * rest);
    EXPECT_EQ (tooltipWindowOf (editor), tip);
    tip->hideTip();
    tick (editor, rest - 1);
    EXPECT_EQ (tooltipWindowOf (editor), tip);
    tick (editor, 1);
    EXPECT_EQ (tooltipWindowOf (editor), nullptr);
}

} // namespace
