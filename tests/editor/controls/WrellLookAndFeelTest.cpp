/*
 * Checks WrellLookAndFeel by rendering its draw methods into transparent images and sampling
 * pixels, and by reading back its colour ids and fonts. The fixture holds one WrellLookAndFeel
 * that each test draws with. The render helper gives a Graphics on a fresh transparent image, so
 * any pixel a draw call leaves alone keeps alpha 0. Comparisons use channelDistance with small
 * tolerances that absorb antialiasing and gradient rounding.
 */
#include "editor/controls/WrellLookAndFeel.h"
#include "editor/Fonts.h"
#include "editor/Palette.h"
#include "editor/art/ArtNoise.h"

#include "editor/ImageTestSupport.h"
#include "editor/X11Errors.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using morvane_test::channelDistance;
namespace palette = morvane::palette;

namespace
{
// The Graphics targets the image itself, so whatever draw paints ends up in the returned image.
template <typename Draw>
juce::Image render (int width, int height, Draw&& draw)
{
    auto image = morvane_test::transparentImage (width, height);
    juce::Graphics g (image);
    draw (g);
    return image;
}

// One look-and-feel for the whole suite, as the editor has one for its whole life.
class WrellLookAndFeelTest : public ::testing::Test
{
protected:
    WrellLookAndFeel lnf;
};
} // namespace

TEST_F (WrellLookAndFeelTest, SetsThePaletteOnItsColourIds)
{
    // Pairs of colour id and expected colour. A mismatch reports the id in hex.
    const std::pair<int, juce::Colour> table[] = {
        {juce::Slider::textBoxTextColourId, palette::labelText},
        {juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack},
        {juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack},
        {juce::Label::textColourId, palette::labelText},
        {juce::ComboBox::textColourId, palette::bone},
        {juce::ComboBox::arrowColourId, palette::accent},
        {juce::PopupMenu::backgroundColourId, palette::menuBackground},
        {juce::PopupMenu::textColourId, palette::bone},
        {juce::PopupMenu::highlightedBackgroundColourId, palette::rust},
        {juce::PopupMenu::highlightedTextColourId, juce::Colours::white},
        {juce::ToggleButton::textColourId, palette::bone},
        {juce::TextButton::textColourOffId, palette::bone},
        {juce::TextButton::textColourOnId, juce::Colours::white},
        {juce::AlertWindow::backgroundColourId, palette::menuBackground},
        {juce::AlertWindow::textColourId, palette::bone},
        {juce::AlertWindow::outlineColourId, palette::rust},
        {juce::TextEditor::backgroundColourId, palette::darkFill},
        {juce::TextEditor::textColourId, palette::bone},
        {juce::TextEditor::outlineColourId, juce::Colour (0xff5a3420)},
        {juce::TextEditor::focusedOutlineColourId, palette::amber},
        {juce::TextEditor::highlightColourId, juce::Colour (0x999a4518)},
        {juce::CaretComponent::caretColourId, palette::hot},
    };

    for (const auto& [id, colour] : table)
        EXPECT_EQ (lnf.findColour (id), colour) << "colour id 0x" << juce::String::toHexString (id);

    // Ids outside the table keep the dark scheme of the base.
    EXPECT_EQ (lnf.findColour (juce::ScrollBar::thumbColourId),
               juce::LookAndFeel_V4().findColour (juce::ScrollBar::thumbColourId));
}

TEST_F (WrellLookAndFeelTest, KnobTextureIsRustBlotchesWhereTheNoiseIsHigh)
{
    const auto& texture = lnf.getKnobTexture();
    ASSERT_TRUE (texture.isValid());
    EXPECT_EQ (texture.getFormat(), juce::Image::ARGB);
    EXPECT_EQ (texture.getWidth(), 128);
    EXPECT_EQ (texture.getHeight(), 128);

    int clear = 0, solid = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
        {
            // The same noise the texture should come from. Below 0.5 the pixel must be empty,
            // above 0.7 it must be solid rust, and values in between are not checked.
            const float n = morvane::fractalNoise ((float) x / 22.0f, (float) y / 22.0f, 501, 4);
            const auto pixel = texture.getPixelAt (x, y);

            if (n <= 0.5f)
            {
                ++clear;
                ASSERT_EQ (pixel.getAlpha(), 0) << x << ", " << y;
            }
            else if (n >= 0.7f)
            {
                ++solid;
                ASSERT_EQ (pixel.getAlpha(), 217) << x << ", " << y;
                // Rust is sampled at twice the texture coordinates, so texture pixel (10, 5) takes
                // its colour from (20, 10).
                const auto rust = morvane::rustColour (2.0f * (float) x, 2.0f * (float) y, 0.3f, 777);
                ASSERT_LE (channelDistance (
                               pixel, juce::Colour::fromFloatRGBA (rust.red, rust.green, rust.blue, 217.0f / 255.0f)),
                           2)
                    << x << ", " << y;
            }
        }

    // Both counts guard against an all-clear or all-solid texture passing the checks above.
    EXPECT_GT (clear, 1000);
    EXPECT_GT (solid, 100);
}

TEST_F (WrellLookAndFeelTest, KnobTextureIsBuiltOnceAndOnlyRead)
{
    const auto before = lnf.getKnobTexture().createCopy();
    const auto* pixelData = lnf.getKnobTexture().getPixelData();

    juce::Slider knobs[3];
    for (auto& knob : knobs)
        render (90, 90, [&] (juce::Graphics& g) { lnf.drawRotarySlider (g, 0, 0, 90, 90, 0.4f, 3.77f, 8.8f, knob); });

    // The same pixel buffer after three knob draws means the texture was not rebuilt. Identical
    // pixels mean it was not drawn into.
    EXPECT_EQ (lnf.getKnobTexture().getPixelData(), pixelData);
    EXPECT_TRUE (morvane_test::identicalPixels (lnf.getKnobTexture(), before));
}

TEST_F (WrellLookAndFeelTest, ButtonFacesFollowNameAndFlags)
{
    struct Case
    {
        const char* name;
        bool highlighted, down;
        juce::Colour top, bottom, border;
    };
    // Only the exact name "raiseHell" selects the dark face. "RaiseHell" and "raiseHell " fall
    // back to the SAVE style, so case and spaces matter.
    const Case cases[] = {
        {"SAVE", false, false, palette::accent, palette::blood, juce::Colour (0xff2a0a05)},
        {"SAVE", true, false, palette::hot, palette::blood, juce::Colour (0xffffb08a)},
        {"SAVE", true, true, palette::blood, juce::Colour (0xff3a0e06), juce::Colour (0xffffb08a)},
        {"SAVE", false, true, palette::blood, juce::Colour (0xff3a0e06), juce::Colour (0xff2a0a05)},
        {"raiseHell", false, false, juce::Colour (0xff3a2a20), juce::Colour (0xff17110e), juce::Colour (0xff6a3a20)},
        {"raiseHell", true, false, juce::Colour (0xff3a2a20), juce::Colour (0xff17110e), palette::amber},
        {"raiseHell", true, true, palette::blood, juce::Colour (0xff2a120a), palette::amber},
        {"RaiseHell", false, false, palette::accent, palette::blood, juce::Colour (0xff2a0a05)},
        {"raiseHell ", false, false, palette::accent, palette::blood, juce::Colour (0xff2a0a05)},
    };

    for (const auto& c : cases)
    {
        juce::TextButton button ("caption");
        button.setName (c.name);
        button.setSize (120, 30);
        const auto image =
            render (120, 30,
                    [&] (juce::Graphics& g)
                    { lnf.drawButtonBackground (g, button, juce::Colours::green, c.highlighted, c.down); });

        const auto where = juce::String (c.name) + (c.highlighted ? " highlighted" : "") + (c.down ? " down" : "");
        // The face runs from the top colour at y 0.5 to the bottom colour at y 29.5.
        for (int row : {4, 15, 25})
        {
            // A pixel row's centre sits at row + 0.5. Over a gradient from y 0.5 to 29.5, row 15
            // lies at 15 / 29, about 0.52, of the way from top to bottom.
            const float position = ((float) row + 0.5f - 0.5f) / 29.0f;
            EXPECT_LE (channelDistance (image.getPixelAt (60, row), c.top.interpolatedWith (c.bottom, position)), 4)
                << where << " row " << row;
        }
        // Row 0 holds the border, so it is compared with the border colour alone.
        EXPECT_LE (channelDistance (image.getPixelAt (60, 0), c.border), 1) << where;
    }
}

TEST_F (WrellLookAndFeelTest, ButtonCaptionIsKernedImpactCappedAt17)
{
    juce::TextButton button;
    // The height scales by 0.62 and is capped at 17. For example, 20 gives 12.4, 26 gives 16.12,
    // and 40 would give 24.8 but is capped.
    for (auto [height, expected] : {std::pair{20, 12.4f}, {26, 16.12f}, {40, 17.0f}})
    {
        // "Impact", or the face that stands in for it where the system has none.
        const auto font = lnf.getTextButtonFont (button, height);
        const auto impact = morvane::impactFont (17.0f);
        EXPECT_EQ (font.getTypefaceName(), impact.getTypefaceName());
        EXPECT_EQ (font.getTypefaceStyle(), impact.getTypefaceStyle());
        EXPECT_FLOAT_EQ (font.getHeight(), expected);
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.08f);
    }
}

TEST_F (WrellLookAndFeelTest, GateStepGlowsHotWhenOnAndBordersAmberWhenHovered)
{
    // A toggle with no caption is drawn as a gate step, not as a check box.
    juce::ToggleButton step;
    step.setSize (52, 52);
    const auto draw = [&] (bool on, bool highlighted)
    {
        step.setToggleState (on, juce::dontSendNotification);
        return render (52, 52, [&] (juce::Graphics& g) { lnf.drawToggleButton (g, step, highlighted, false); });
    };

    const auto on = draw (true, false);
    EXPECT_LE (channelDistance (on.getPixelAt (26, 26), palette::hot), 6);
    // Towards the corner the glow fades into blood.
    EXPECT_LT (on.getPixelAt (6, 6).getRed(), on.getPixelAt (20, 20).getRed());

    const auto off = draw (false, false);
    // Off, the centre sits half way between the two face colours of the step's gradient.
    EXPECT_LE (channelDistance (off.getPixelAt (26, 26),
                                juce::Colour (0xff2a221d).interpolatedWith (juce::Colour (0xff15110f), 0.5f)),
               4);

    // The border sits on y = 2 in both; hovered makes it amber.
    const auto hovered = draw (false, true);
    EXPECT_GT (hovered.getPixelAt (26, 2).getRed(), off.getPixelAt (26, 2).getRed() + 30);
    EXPECT_GT (hovered.getPixelAt (26, 2).getGreen(), off.getPixelAt (26, 2).getGreen() + 15);
}

TEST_F (WrellLookAndFeelTest, TextToggleIsACheckBoxWithUpperCasedBoneText)
{
    juce::ToggleButton toggle ("Sting zone C6+");
    toggle.setSize (160, 24);
    const auto draw = [&] (bool on)
    {
        toggle.setToggleState (on, juce::dontSendNotification);
        return render (160, 24, [&] (juce::Graphics& g) { lnf.drawToggleButton (g, toggle, false, false); });
    };

    // Check box (5, 5, 14, 14).
    const auto on = draw (true);
    EXPECT_LE (channelDistance (on.getPixelAt (15, 15), palette::accent), 1);
    const auto off = draw (false);
    EXPECT_LE (channelDistance (off.getPixelAt (15, 15), palette::menuBackground), 1);
    // The tick crosses the box only when on.
    EXPECT_LE (channelDistance (on.getPixelAt (11, 15), palette::bone), 40);
    EXPECT_LE (channelDistance (off.getPixelAt (11, 15), palette::menuBackground), 1);

    // The caption in bone from x = 28.
    int bonePixels = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 28; x < 160; ++x)
            bonePixels += channelDistance (on.getPixelAt (x, y), palette::bone) <= 2 ? 1 : 0;
    EXPECT_GT (bonePixels, 20);

    toggle.setButtonText ("STING ZONE C6+");
    // Upper-case text draws the same pixels, so the caption is upper-cased before it is drawn.
    EXPECT_TRUE (morvane_test::identicalPixels (draw (true), on));
}

TEST_F (WrellLookAndFeelTest, ChoiceBoxHasAnAccentArrowAndADarkOutline)
{
    juce::ComboBox box;
    box.setSize (200, 26);
    const auto image =
        render (200, 26, [&] (juce::Graphics& g) { lnf.drawComboBox (g, 200, 26, false, 0, 0, 200, 26, box); });

    // (185, 12) lies on the arrow near the right end of the box.
    EXPECT_LE (channelDistance (image.getPixelAt (185, 12), palette::accent), 1);
    EXPECT_LE (channelDistance (image.getPixelAt (100, 0), juce::Colour (0xff5a3420)), 1);
    // Row 13 is sampled at its centre, 13.5 of the 26-pixel height, along the face gradient.
    EXPECT_LE (channelDistance (image.getPixelAt (100, 13),
                                juce::Colour (0xff221b17).interpolatedWith (juce::Colour (0xff120e0c), 13.5f / 26.0f)),
               3);

    EXPECT_TRUE (lnf.getComboBoxFont (box).isBold());
    EXPECT_FLOAT_EQ (lnf.getComboBoxFont (box).getHeight(), 13.0f);
}

TEST_F (WrellLookAndFeelTest, LabelsKeepTheirOwnFont)
{
    juce::Label label;
    label.setFont (juce::Font ("Impact", 11.0f, juce::Font::plain));
    // The label's own Impact font comes back unchanged rather than being replaced by a
    // look-and-feel default.
    EXPECT_EQ (lnf.getLabelFont (label), label.getFont());
}

TEST_F (WrellLookAndFeelTest, DialogRivetsStayEightInFromEveryCorner)
{
    // Two sizes show that the rivets follow the dialog's size rather than fixed positions.
    for (auto [width, height] : {std::pair{300, 160}, {420, 230}})
    {
        juce::TextLayout layout;
        const auto image = render (width, height,
                                   [&] (juce::Graphics& g) {
                                       lnf.drawAlertBoxOfSize (g, width, height, {20, 20, width - 40, 40}, layout);
                                   });

        for (auto [cx, cy] : {std::pair{8, 8}, {width - 8, 8}, {8, height - 8}, {width - 8, height - 8}})
        {
            EXPECT_LE (channelDistance (image.getPixelAt (cx, cy), juce::Colour (0xff6a5a4c)), 1) << cx << ", " << cy;
            // The diagonal neighbour checks that each rivet covers more than a single pixel.
            EXPECT_LE (channelDistance (image.getPixelAt (cx - 1, cy - 1), juce::Colour (0xff6a5a4c)), 1);
        }

        EXPECT_LE (channelDistance (image.getPixelAt (width / 2, 0), palette::rust), 1);
        EXPECT_LE (channelDistance (image.getPixelAt (width / 2, height - 1), palette::rust), 1);
        // Below the top glow the plain menu background shows.
        EXPECT_LE (channelDistance (image.getPixelAt (width / 2, height - 10), palette::menuBackground), 1);
    }
}

TEST_F (WrellLookAndFeelTest, ADialogIsDrawnAtItsOwnSize)
{
    if (!morvane_test::canOpenWindows())
        GTEST_SKIP() << "no X display to open a dialog on";

    juce::AlertWindow alert ("SAVE PRESET", "Name", juce::MessageBoxIconType::NoIcon);
    alert.setSize (360, 180);
    juce::TextLayout layout;

    const auto viaDialog = render (360, 180,
                                   [&] (juce::Graphics& g) {
                                       lnf.drawAlertBox (g, alert, {20, 20, 320, 40}, layout);
                                   });
    const auto bySize = render (360, 180,
                                [&] (juce::Graphics& g) {
                                    lnf.drawAlertBoxOfSize (g, 360, 180, {20, 20, 320, 40}, layout);
                                });
    // drawAlertBox must draw exactly what drawAlertBoxOfSize draws for the window's own width and
    // height.
    EXPECT_TRUE (morvane_test::identicalPixels (viaDialog, bySize));
    // (352, 172) is 360 - 8, 180 - 8, the bottom-right rivet.
    EXPECT_LE (channelDistance (viaDialog.getPixelAt (352, 172), juce::Colour (0xff6a5a4c)), 1);
}

TEST_F (WrellLookAndFeelTest, KnobArcsPointerAndSmallKnobs)
{
    juce::Slider knob;
    // The range runs from 1.2π to 2.8π, so its middle, 2π, points straight up.
    const float start = juce::MathConstants<float>::pi * 1.2f;
    const float end = juce::MathConstants<float>::pi * 2.8f;
    const auto draw = [&] (int size, float position)
    {
        return render (size, size,
                       [&] (juce::Graphics& g)
                       { lnf.drawRotarySlider (g, 0, 0, size, size, position, start, end, knob); });
    };

    // 80 x 80: radius 37, track 4.81, arc radius 32.19; 12 o'clock is the middle of the range.
    const auto full = draw (80, 1.0f);
    EXPECT_LE (channelDistance (full.getPixelAt (39, 7), palette::accent), 1);
    const auto none = draw (80, 0.0f);
    // At position 0 the top of the arc shows only the track colour.
    EXPECT_LE (channelDistance (none.getPixelAt (39, 7), juce::Colour (0xff3a2418)), 1);

    // Half way the bone pointer stands upright, a third of the body radius (26.9) above the centre.
    const auto half = draw (80, 0.5f);
    EXPECT_LE (channelDistance (half.getPixelAt (39, 24), palette::bone), 1);
    // At full position the pointer has swung away, so the upright spot is no longer bone.
    EXPECT_GT (channelDistance (full.getPixelAt (39, 24), palette::bone), 40);

    // A knob too small for a body keeps only its arcs.
    const auto small = draw (20, 1.0f);
    EXPECT_EQ (small.getPixelAt (10, 10).getAlpha(), 0);
    // The centre stays empty but the arcs still paint pixels.
    EXPECT_GT (morvane_test::countPixelsWithAlpha (small), 40);

    // A macro-sized knob follows the same rules.
    const auto macro = draw (140, 0.5f);
    // On the 140-pixel knob the upright pointer is sampled higher up, at y 40.
    EXPECT_LE (channelDistance (macro.getPixelAt (69, 40), palette::bone), 1);
}

TEST_F (WrellLookAndFeelTest, EveryControlKindPaintsThroughIt)
{
    juce::Component parent;
    // Children pick up the parent's look-and-feel, so every control below paints through lnf.
    parent.setLookAndFeel (&lnf);
    parent.setSize (400, 300);

    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
    juce::ComboBox box;
    box.addItemList ({"Init (Clean)", "Panic Attack"}, 1);
    box.setSelectedId (2);
    juce::TextButton save ("SAVE");
    juce::TextButton raiseHell ("RAISE HELL");
    raiseHell.setName ("raiseHell");
    juce::ToggleButton step, sting ("Sting zone C6+");
    step.setToggleState (true, juce::dontSendNotification);
    juce::Label label ({}, "LEVEL");
    juce::TextEditor editor;
    editor.setText ("My preset");

    std::vector<juce::Component*> controls{&knob, &box, &save, &raiseHell, &step, &sting, &label, &editor};
    for (auto* c : controls)
    {
        parent.addAndMakeVisible (c);
        c->setBounds (10, 10, 150, 90);
        const auto snapshot = c->createComponentSnapshot (c->getLocalBounds());
        ASSERT_TRUE (snapshot.isValid());
        // The type name identifies which control painted nothing.
        EXPECT_GT (morvane_test::countPixelsWithAlpha (snapshot), 0) << typeid (*c).name();
    }

    // The controls and the look-and-feel are detached before the local components are destroyed,
    // so none still refers to them.
    parent.removeAllChildren();
    parent.setLookAndFeel (nullptr);
}
