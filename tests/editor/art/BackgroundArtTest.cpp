#include "editor/EditorTestSupport.h"
#include "editor/ImageTestSupport.h"
#include "processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

using morvane_test::identicalPixels;

namespace
{
struct BackgroundArtTest : ::testing::Test
{
    morvane_test::TemporaryHome home;
    morvane_test::OpenEditor open;
    MorvaneEditor& editor = *open.editor;

    int sectionIndex (const juce::String& title) const
    {
        for (size_t i = 0; i < editor.sections.size(); ++i)
            if (editor.sections[i].title == title)
                return static_cast<int> (i);
        return -1;
    }

    // A pixel of the backgroundImage on the accent outline drawn 2 inside a panel's left edge.
    juce::Colour innerOutlinePixel (int section) const
    {
        const auto b = editor.sections[static_cast<size_t> (section)].bounds;
        return editor.backgroundImage.getPixelAt (2 * b.getX() + 5, 2 * b.getCentreY());
    }
};

// Fills and frees an image of the background's size, so that the next one may well get recycled dirty memory.
void dirtyTheHeap (int width, int height)
{
    juce::Image junk (juce::Image::RGB, width, height, false);
    junk.clear (junk.getBounds(), juce::Colour (0xff5aa5c3));
}
} // namespace

TEST_F (BackgroundArtTest, ImagesAreTwiceTheEditorAndTheTitleArea)
{
    ASSERT_TRUE (editor.backgroundImage.isValid());
    EXPECT_EQ (editor.backgroundImage.getFormat(), juce::Image::RGB);
    EXPECT_EQ (editor.backgroundImage.getWidth(), 2 * editor.getWidth());
    EXPECT_EQ (editor.backgroundImage.getHeight(), 2 * editor.getHeight());

    ASSERT_TRUE (editor.titleImage.isValid());
    EXPECT_EQ (editor.titleImage.getFormat(), juce::Image::ARGB);
    EXPECT_EQ (editor.titleImage.getWidth(), 2 * editor.titleArea.getWidth());
    EXPECT_EQ (editor.titleImage.getHeight(), 2 * editor.titleArea.getHeight());
}

TEST_F (BackgroundArtTest, SameLayoutGivesIdenticalImagesEveryTime)
{
    const auto background = editor.backgroundImage.createCopy();
    const auto title = editor.titleImage.createCopy();

    for (int round = 0; round < 2; ++round)
    {
        dirtyTheHeap (editor.backgroundImage.getWidth(), editor.backgroundImage.getHeight());
        editor.drawBackgroundArt();
        EXPECT_TRUE (identicalPixels (editor.backgroundImage, background)) << "round " << round;
        EXPECT_TRUE (identicalPixels (editor.titleImage, title)) << "round " << round;
    }

    // A second editor draws the very same art.
    morvane_test::OpenEditor another;
    EXPECT_TRUE (identicalPixels (another.editor->backgroundImage, background));
    EXPECT_TRUE (identicalPixels (another.editor->titleImage, title));
}

// The art is rendered once per process for a layout: later editors share those very images, and a
// different layout gets art of its own.
TEST_F (BackgroundArtTest, LaterEditorsReuseTheArtOfTheSameLayout)
{
    morvane_test::OpenEditor another;
    EXPECT_EQ (another.editor->backgroundImage.getPixelData(), editor.backgroundImage.getPixelData());
    EXPECT_EQ (another.editor->titleImage.getPixelData(), editor.titleImage.getPixelData());

    const auto* shared = editor.backgroundImage.getPixelData();
    another.editor->sections.front().title = "DRONES";
    another.editor->renderBackground();
    EXPECT_NE (another.editor->backgroundImage.getPixelData(), shared);
    EXPECT_FALSE (identicalPixels (another.editor->backgroundImage, editor.backgroundImage));

    // The first layout's art is still there for the next editor.
    morvane_test::OpenEditor third;
    EXPECT_EQ (third.editor->backgroundImage.getPixelData(), shared);
}

TEST_F (BackgroundArtTest, OnlyThePanelTitledMacrosGetsTheAccentOutline)
{
    const int macros = sectionIndex ("MACROS");
    ASSERT_GE (macros, 0);
    const int other = macros == 0 ? 1 : 0;

    const auto accented = innerOutlinePixel (macros);
    const auto plain = innerOutlinePixel (other);
    EXPECT_GT (accented.getRed(), accented.getGreen() + 40);

    editor.sections[static_cast<size_t> (other)].title = "MACROS";
    editor.sections[static_cast<size_t> (macros)].title = "Macros";
    editor.renderBackground();

    EXPECT_GT (innerOutlinePixel (other).getRed(), plain.getRed() + 40);
    EXPECT_LT (innerOutlinePixel (macros).getRed(), accented.getRed() - 40);
}

TEST_F (BackgroundArtTest, TitleIsAccentTypeThatFitsItsArea)
{
    const auto& title = editor.titleImage;
    int right = -1, strong = 0;

    for (int y = 0; y < title.getHeight(); ++y)
        for (int x = 0; x < title.getWidth(); ++x)
        {
            const auto c = title.getPixelAt (x, y);
            if (c.getAlpha() == 0)
                continue;
            right = std::max (right, x);
            if (c.getAlpha() >= 160)
            {
                ++strong;
                EXPECT_LE (morvane_test::channelDistance (c.withAlpha (1.0f), juce::Colour (0xffd2452a)), 6);
            }
        }

    EXPECT_GT (strong, 500);
    // Laid out in the width less 4, at twice the resolution; a glyph may overhang its box by a pixel.
    EXPECT_LE (right, 2 * (editor.titleArea.getWidth() - 4) + 2);
}

TEST_F (BackgroundArtTest, NoSizeLeavesThePreviousImages)
{
    const auto* background = editor.backgroundImage.getPixelData();
    const auto* title = editor.titleImage.getPixelData();

    editor.setSize (0, 0);

    EXPECT_EQ (editor.backgroundImage.getPixelData(), background);
    EXPECT_EQ (editor.titleImage.getPixelData(), title);
}
