#include "EditorTestSupport.h"
#include "MessageLoop.h"
#include "X11Errors.h"
#include "processor/ProcessorTestSupport.h"
#include "processor/state/FactoryPresets.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using morvane_test::OpenEditor;
using morvane_test::parameter;

void tick (MorvaneEditor& editor, int times = 1)
{
    for (int i = 0; i < times; ++i)
        editor.timerCallback();
}

void setWrell (MorvaneProcessor& processor, float value)
{
    parameter (processor, "wrell").setValueNotifyingHost (value);
}

juce::Image snapshotOf (MorvaneEditor& editor, juce::Rectangle<int> area)
{
    return editor.createComponentSnapshot (area, true, 1.0f);
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

#if JUCE_WINDOWS
// The same pixels, but for the first column, where each channel may differ by 1.
bool samePixelsButTheFirstColumnWithinOne (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y);
            const auto q = b.getPixelAt (x, y);
            const int limit = x == 0 ? 1 : 0;
            if (std::abs (p.getRed() - q.getRed()) > limit || std::abs (p.getGreen() - q.getGreen()) > limit ||
                std::abs (p.getBlue() - q.getBlue()) > limit || std::abs (p.getAlpha() - q.getAlpha()) > limit)
                return false;
        }
    return true;
}
#endif

struct CountingPresetBox
{
    explicit CountingPresetBox (MorvaneEditor& editor)
    {
        editor.presetBox.onChange = [this] { ++changes; };
    }
    int changes = 0;
};

constexpr int deleteItem = 9002;

TEST (EditorTimer, PresetBoxFollowsProgramChangesMadeElsewhere)
{
    morvane_test::TemporaryHome home;
    OpenEditor open;
    auto& editor = *open.editor;
    auto& processor = *open.processor;
    CountingPresetBox counter (editor);
    const int factoryCount = morvane::getNumFactoryPresets();

    EXPECT_EQ (editor.presetBox.getSelectedId(), processor.getCurrentProgram() + 1);

    processor.setCurrentProgram (5);
    tick (editor);
    EXPECT_EQ (editor.presetBox.getSelectedId(), 6);
    EXPECT_EQ (editor.lastPresetId, 6);
    EXPECT_FALSE (editor.presetBox.isItemEnabled (deleteItem));

    // A user preset saved elsewhere has no item yet: the menu is rebuilt, then selected.
    ASSERT_TRUE (processor.saveUserPreset ("Cellar"));
    ASSERT_EQ (processor.getCurrentProgram(), factoryCount);
    tick (editor);
    EXPECT_EQ (editor.presetBox.getSelectedId(), factoryCount + 1);
    EXPECT_EQ (editor.presetBox.getText(), "Cellar");
    EXPECT_TRUE (editor.presetBox.isItemEnabled (deleteItem));

    processor.setCurrentProgram (factoryCount - 1);
    tick (editor);
    EXPECT_EQ (editor.presetBox.getSelectedId(), factoryCount);
    EXPECT_FALSE (editor.presetBox.isItemEnabled (deleteItem));

    // Nothing changed: nothing to do.
    tick (editor, 3);
    EXPECT_EQ (editor.presetBox.getSelectedId(), factoryCount);
    EXPECT_EQ (counter.changes, 0);
}

// While SAVE PRESET is open the box is left alone; the tick after it closes catches up.
TEST (EditorTimer, PresetBoxWaitsWhileADialogIsOpen)
{
    if (!morvane_test::canOpenWindows())
        GTEST_SKIP() << "no X display to open the dialog on";
    OpenEditor open;
    auto& editor = *open.editor;
    auto& processor = *open.processor;
    CountingPresetBox counter (editor);
    const int shown = editor.presetBox.getSelectedId();

    editor.saveButton.onClick();
    ASSERT_NE (editor.dialog, nullptr);
    processor.setCurrentProgram (7);
    tick (editor, 2);
    EXPECT_EQ (editor.presetBox.getSelectedId(), shown);

    // Escape cancels; the dialog is deleted by a posted step.
    static_cast<juce::Component&> (*editor.dialog).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    morvane_test::dispatchPendingMessages();
    ASSERT_EQ (editor.dialog, nullptr);
    tick (editor);
    EXPECT_EQ (editor.presetBox.getSelectedId(), 8);
    EXPECT_EQ (counter.changes, 0);
}

TEST (EditorTimer, RaiseHellRollsTheEffectsAndFlashesTheName)
{
    OpenEditor open;
    auto& editor = *open.editor;
    auto& processor = *open.processor;
    const auto before = morvane_test::normalisedValues (processor);

    ASSERT_TRUE (editor.raiseHellButton.onClick != nullptr);
    editor.raiseHellButton.onClick();

    EXPECT_TRUE (editor.flashText.startsWith ("HELL RAISED: "));
    EXPECT_GT (editor.flashText.length(), juce::String ("HELL RAISED: ").length());
    EXPECT_GE (processor.inspect().lastFxCharacter, 0);
    EXPECT_NE (morvane_test::normalisedValues (processor), before);
    EXPECT_FLOAT_EQ (editor.flashLevel, 1.0f);
    EXPECT_FLOAT_EQ (editor.flickerLevel, 1.0f);

    // 0.012 a tick: still lit after 83 ticks, out at the 84th, and it stays out.
    tick (editor, 83);
    EXPECT_GT (editor.flashLevel, 0.0f);
    EXPECT_NEAR (editor.flashLevel, 1.0f - 83 * 0.012f, 1e-4f);
    tick (editor);
    EXPECT_EQ (editor.flashLevel, 0.0f);
    tick (editor, 5);
    EXPECT_EQ (editor.flashLevel, 0.0f);
    EXPECT_TRUE (editor.flashText.startsWith ("HELL RAISED: "));

    // A second click restarts the flash.
    editor.raiseHellButton.onClick();
    EXPECT_FLOAT_EQ (editor.flashLevel, 1.0f);
}

// Per tick the flicker either takes a fresh random value (5 % of ticks with the macro at 0, 30 % at 1) or halves.
TEST (EditorTimer, FlickerFollowsTheMacro)
{
    OpenEditor open;
    auto& editor = *open.editor;

    auto freshDraws = [&editor] (int ticks)
    {
        int fresh = 0;
        for (int i = 0; i < ticks; ++i)
        {
            const float old = editor.flickerLevel;
            tick (editor);
            EXPECT_GE (editor.flickerLevel, 0.0f);
            EXPECT_LT (editor.flickerLevel, 1.0f);
            if (editor.flickerLevel != old * 0.5f)
                ++fresh;
        }
        return fresh;
    };

    // 400 ticks: about 20 fresh draws at 0 and 120 at 1; the bounds are many deviations away.
    setWrell (*open.processor, 0.0f);
    const int atZero = freshDraws (400);
    setWrell (*open.processor, 1.0f);
    const int atOne = freshDraws (400);
    EXPECT_GT (atZero, 2);
    EXPECT_LT (atZero, 50);
    EXPECT_GT (atOne, 80);
    EXPECT_LT (atOne, 170);
}

TEST (EditorPaint, TitleOpacityScalesWithTheMacro)
{
    const struct
    {
        float wrell, flicker, opacity;
    } cases[] = {
        {0.0f, 1.0f, 1.0f},                      // macro at 0: always fully opaque
        {0.0f, 0.7f, 1.0f},  {1.0f, 1.0f, 0.3f}, // the lower limit
        {0.5f, 1.0f, 0.65f}, {1.0f, 0.5f, 0.65f}, {1.0f, 0.0f, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR (MorvaneEditor::titleOpacityFor (c.wrell, c.flicker), c.opacity, 1e-6f)
            << c.wrell << " " << c.flicker;
}

// The title is drawn twice: a shadow copy at 0.65 and the title itself at the flicker's opacity.
TEST (EditorPaint, TitleIsDrawnAtTheFlickersOpacity)
{
    OpenEditor open;
    auto& editor = *open.editor;
    editor.stopTimer();
    editor.backgroundImage = {};
    editor.titleImage = juce::Image (juce::Image::ARGB, 660, 132, true);
    editor.titleImage.clear (editor.titleImage.getBounds(), juce::Colours::white);

    const auto inside = juce::Rectangle<int> (editor.titleArea.getCentreX(), editor.titleArea.getCentreY(), 1, 1);
    auto pixel = [&] { return snapshotOf (editor, inside).getPixelAt (0, 0); };

    // The blend the renderer does, from the plain fill under the title.
    const float ground = (float) juce::Colour (0xff1d1815).getRed();
    const float shadowed = ground + (255.0f - ground) * 0.65f;

    setWrell (*open.processor, 0.0f);
    editor.flickerLevel = 1.0f;
    EXPECT_EQ (pixel(), juce::Colours::white);

    setWrell (*open.processor, 1.0f);
    EXPECT_NEAR (pixel().getRed(), shadowed + (255.0f - shadowed) * 0.3f, 3.0f);

    editor.flickerLevel = 0.0f;
    EXPECT_EQ (pixel(), juce::Colours::white);

    // Without a title image the header shows only the fill.
    editor.titleImage = {};
    EXPECT_EQ (pixel(), juce::Colour (0xff1d1815));
}

// A repaint within the title's region (the flicker's) is copied from a cache at one pixel per editor
// pixel: the same pixels as drawing the whole region from the 2x images, at every opacity the title
// takes, for part of the region too, and after the title image is replaced. (Drawn from the 2x images
// into part of the region alone, JUCE's renderer may round a pixel by 1 otherwise, as its sampling
// depends on where the repainted area starts.)
TEST (EditorPaint, TitleRegionFromItsCacheEqualsTheRegionDrawnInFull)
{
    OpenEditor open;
    auto& editor = *open.editor;
    const auto region = editor.titleArea.expanded (6);

    const auto compare = [&] (juce::Rectangle<int> area, const char* what)
    {
        for (float wrell : {0.0f, 0.5f, 1.0f})
            for (float flicker : {0.0f, 0.3f, 0.77f, 1.0f})
            {
                setWrell (*open.processor, wrell);
                editor.flickerLevel = flicker;
                editor.titleCacheEnabled = false;
                const auto drawn = snapshotOf (editor, region).getClippedImage (area - region.getPosition());
                editor.titleCacheEnabled = true;
#if JUCE_WINDOWS
                // Cannot hold exactly on Windows: MinGW's JUCE draws the title's letters through GDI, in
                // other shapes, and the part's left edge cuts through them. At a partial opacity JUCE's
                // renderer rounds the first pixel of each clipped row once more (by 1), so there the first
                // column may differ by 1; every other pixel must still be the same.
                EXPECT_TRUE (samePixelsButTheFirstColumnWithinOne (snapshotOf (editor, area), drawn))
                    << what << ": " << wrell << " " << flicker;
#else
                EXPECT_TRUE (samePixels (snapshotOf (editor, area), drawn)) << what << ": " << wrell << " " << flicker;
#endif
            }
    };

    compare (region, "the region");
    ASSERT_TRUE (editor.titleCache.backdrop.isValid());
    compare (region.reduced (30, 10).translated (17, 3), "part of it");

    editor.titleImage =
        juce::Image (juce::Image::ARGB, 2 * editor.titleArea.getWidth(), 2 * editor.titleArea.getHeight(), true);
    editor.titleImage.clear ({40, 20, 300, 90}, juce::Colours::white);
    compare (region, "a new title");
}

TEST (EditorPaint, FlashBoxShowsOnlyWhileLitWithText)
{
    OpenEditor open;
    auto& editor = *open.editor;
    editor.stopTimer();
    const auto area = editor.flashArea;
    const auto quiet = snapshotOf (editor, area);

    editor.flashText = {};
    editor.flashLevel = 1.0f;
    EXPECT_TRUE (samePixels (snapshotOf (editor, area), quiet));

    editor.raiseHellButton.onClick();
    const auto lit = snapshotOf (editor, area);
    EXPECT_FALSE (samePixels (lit, quiet));

    // The box sits 6 pixels in from the flash area; its border is drawn in the accent colour.
    EXPECT_EQ (lit.getPixelAt (2, 2), quiet.getPixelAt (2, 2));
    const auto border = lit.getPixelAt (area.getWidth() / 2, 6);
    EXPECT_GT (border.getRed(), 100);
    EXPECT_GT (border.getRed(), border.getGreen() + 50);

    tick (editor, 84);
    EXPECT_EQ (editor.flashLevel, 0.0f);
    EXPECT_TRUE (samePixels (snapshotOf (editor, area), quiet));
}

TEST (EditorPaint, WholeWindowRenders)
{
    OpenEditor open;
    auto& editor = *open.editor;
    const auto image = snapshotOf (editor, editor.getLocalBounds());
    EXPECT_EQ (image.getWidth(), 1120);
    EXPECT_EQ (image.getHeight(), 896);

    // The keyboard's white keys show through at the bottom.
    const auto keyboard = editor.keyboard.getBounds();
    const auto key = image.getPixelAt (keyboard.getX() + (int) editor.keyboard.getKeyWidth() / 2 + 1,
                                       keyboard.getY() + keyboard.getHeight() - 25);
    EXPECT_EQ (key, juce::Colour (0xffc9bc9f));
}
} // namespace
