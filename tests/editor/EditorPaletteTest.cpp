// Parts of the window that JUCE builds itself (the tooltip, the SAVE dialog's name field) wear the palette too.
#include "EditorTestSupport.h"
#include "ImageTestSupport.h"
#include "MessageLoop.h"
#include "X11Errors.h"
#include "editor/Palette.h"

#include <gtest/gtest.h>

namespace
{
namespace palette = morvane::palette;
using morvane_test::channelDistance;

juce::TooltipWindow* tooltipWindowOf (MorvaneEditor& editor)
{
    juce::TooltipWindow* found = nullptr;
    int count = 0;
    for (auto* child : editor.getChildren())
        if (auto* tip = dynamic_cast<juce::TooltipWindow*> (child))
        {
            found = tip;
            ++count;
        }
    EXPECT_LE (count, 1) << "two tooltip windows would show every tip twice";
    return found;
}

// Hovering a control with a tooltip shows it in a tooltip window inside the editor, drawn in the palette.
TEST (EditorTooltips, TheEditorShowsTipsInItsOwnColours)
{
    morvane_test::OpenEditor open;
    auto& editor = *open.editor;
    editor.mouseMove (morvane_test::pointerEventAt (editor.saveButton));
    auto* tip = tooltipWindowOf (editor);
    ASSERT_NE (tip, nullptr);
    EXPECT_EQ (&tip->getLookAndFeel(), &editor.lookAndFeel);
    EXPECT_FALSE (tip->isVisible());

    const auto text = editor.saveButton.getTooltip();
    ASSERT_TRUE (text.isNotEmpty());
    tip->displayTip (editor.saveButton.getScreenBounds().getCentre(), text);
    ASSERT_TRUE (tip->isVisible());
    ASSERT_GT (tip->getWidth(), 40);
    EXPECT_TRUE (editor.getLocalBounds().contains (tip->getBounds()));

    const auto image = tip->createComponentSnapshot (tip->getLocalBounds(), true, 1.0f);
    const int w = image.getWidth();
    const int h = image.getHeight();
    EXPECT_LE (channelDistance (image.getPixelAt (w / 2, 2), palette::menuBackground), 2);
    EXPECT_LE (channelDistance (image.getPixelAt (w / 2, 0), palette::rust), 8);

    // The text: the pixels furthest from the background are close to bone.
    int nearest = 255 * 3;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (channelDistance (image.getPixelAt (x, y), palette::menuBackground) > 150)
                nearest = std::min (nearest, channelDistance (image.getPixelAt (x, y), palette::bone));
    EXPECT_LE (nearest, 12);

    tip->hideTip();
    EXPECT_FALSE (tip->isVisible());
}

// The name field's outline is the palette's, not the grey-blue JUCE gives a dialog's field.
TEST (EditorTooltips, SaveDialogFieldOutlinesInThePalette)
{
    if (!morvane_test::canOpenWindows())
        GTEST_SKIP() << "no X display to open the dialog on";
    morvane_test::OpenEditor open;
    auto& editor = *open.editor;

    editor.saveButton.onClick();
    ASSERT_NE (editor.dialog, nullptr);
    auto* field = editor.dialog->getTextEditor ("name");
    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->findColour (juce::TextEditor::outlineColourId), juce::Colour (0xff5a3420));
    EXPECT_EQ (field->findColour (juce::TextEditor::focusedOutlineColourId), palette::amber);

    const auto image = field->createComponentSnapshot (field->getLocalBounds(), true, 1.0f);
    const auto edge = image.getPixelAt (image.getWidth() / 2, image.getHeight() - 1);
    const auto wanted = field->hasKeyboardFocus (true) ? palette::amber : juce::Colour (0xff5a3420);
    EXPECT_LE (channelDistance (edge, wanted), 4) << edge.toDisplayString (true);

    editor.dialog.reset();
    morvane_test::dispatchPendingMessages();
}
} // namespace
