/*
 * Draws the editor's controls: the constructor maps the palette onto JUCE colour ids and builds a
 * 128-pixel rust texture, and the overrides paint buttons, toggles, dialogs, choice boxes and
 * rotary knobs when JUCE calls them. Helpers in the anonymous namespace pick a button face, draw
 * the two toggle styles and stroke arcs for the knob. drawAlertBox only hands the window's size to
 * drawAlertBoxOfSize, which does the painting. The knob texture is the only state: it is built at
 * the end of the constructor, then read by every knob draw, which checks that it is valid before
 * drawing it.
 */
#include "editor/controls/WrellLookAndFeel.h"

#include "editor/Fonts.h"
#include "editor/Palette.h"
#include "editor/art/ArtNoise.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using namespace morvane;

namespace
{
// Each pixel's alpha comes from one noise field and its colour from a rust field, so the texture
// is see-through blotches rather than a solid layer.
juce::Image buildKnobTexture()
{
    constexpr int size = 128;
    // An ARGB image is needed because the alpha written below carries the blotch shapes.
    juce::Image texture (juce::Image::ARGB, size, size, true, juce::NativeImageType());
    const juce::Image::BitmapData pixels (texture, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            // Dividing by 22 means the 128 pixels sample less than six units of noise, so the
            // blotches are broad rather than grainy.
            const float n = fractalNoise (static_cast<float> (x) / 22.0f, static_cast<float> (y) / 22.0f, 501, 4);
            const float alpha = smoothstep (0.5f, 0.7f, n) * 0.85f;
            // The rust colour is sampled at twice the pixel coordinates, a different scale from
            // the alpha noise.
            const ArtRgb rust = rustColour (static_cast<float> (2 * x), static_cast<float> (2 * y), 0.3f, 777);
            pixels.setPixelColour (x, y, juce::Colour::fromFloatRGBA (rust.red, rust.green, rust.blue, alpha));
        }
    }

    return texture;
}

// The body is offset by half a pixel and is one pixel smaller: an 80 x 24 button gets (0.5, 0.5,
// 79, 23). A zero or negative size gives an empty body rather than a negative one.
juce::Rectangle<float> insetBody (int width, int height)
{
    return {0.5f, 0.5f, static_cast<float> (std::max (width - 1, 0)), static_cast<float> (std::max (height - 1, 0))};
}

// Only the values that differ between the two button styles. drawButtonBackground applies them in
// this order: shadow, then a top-to-bottom gradient, then the border.
struct ButtonFace
{
    juce::Colour shadow;
    // This replaces the body's position, so the shadow is the body's size shifted by (1, 2) for
    // ordinary buttons and by (1, 1.5) for raiseHell.
    juce::Point<float> shadowOrigin;
    juce::Colour top;
    juce::Colour bottom;
    juce::Colour border;
    float borderThickness;
};

// Pressing takes precedence over hovering for the top colour; the border depends only on hovering.
ButtonFace ordinaryFace (bool highlighted, bool down)
{
    return {juce::Colour (0x99000000),
            {1.5f, 2.5f},
            down ? palette::blood : (highlighted ? palette::hot : palette::accent),
            down ? juce::Colour (0xff3a0e06) : palette::blood,
            highlighted ? juce::Colour (0xffffb08a) : juce::Colour (0xff2a0a05),
            1.4f};
}

// Stays dark until pressed, when it turns blood red; hovering changes only the border, to amber.
ButtonFace raiseHellFace (bool highlighted, bool down)
{
    return {juce::Colour (0x8c000000),
            {1.5f, 2.0f},
            down ? palette::blood : juce::Colour (0xff3a2a20),
            down ? juce::Colour (0xff2a120a) : juce::Colour (0xff17110e),
            highlighted ? palette::amber : juce::Colour (0xff6a3a20),
            1.2f};
}

// w and h are already 4 less than the button, so the cell at (2, 2) leaves a 2-pixel margin on
// every side for the glow ring.
void drawGateStep (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, float w, float h)
{
    const juce::Rectangle<float> b (2.0f, 2.0f, w, h);

    g.setColour (juce::Colour (0x99000000));
    g.fillRoundedRectangle (3.0f, 3.5f, w, h, 2.5f);

    if (button.getToggleState())
    {
        // The gradient is radial: hot at the cell's centre, fading to blood at its corners.
        g.setGradientFill (juce::ColourGradient (palette::hot, b.getCentre(), palette::blood, b.getTopLeft(), true));
        g.fillRoundedRectangle (b, 2.5f);
        g.setColour (palette::hot.withAlpha (0.18f));
        // This ring runs from 0.5 to w + 3.5, so it sits 1.5 pixels outside the cell on each side,
        // as a faint glow around a step that is on.
        g.drawRoundedRectangle (0.5f, 0.5f, std::max (w + 3.0f, 0.0f), std::max (h + 3.0f, 0.0f), 3.0f, 2.0f);
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a221d), 2.0f, 2.0f, juce::Colour (0xff15110f),
                                                 2.0f + w, 2.0f + h, false));
        g.fillRoundedRectangle (b, 2.5f);
    }

    g.setColour (highlighted ? palette::amber : juce::Colour (0xff4a2c1c));
    g.drawRoundedRectangle (b, 2.5f, 1.0f);
}

void drawCheckToggle (juce::Graphics& g, juce::ToggleButton& button, float w, float h)
{
    const float s = std::min (w, h);
    // For a 120 x 24 toggle, w is 116, h is 20 and s is 20. That gives a box of (5, 5, 14, 14) and
    // a label area starting at x 28.
    const juce::Rectangle<float> box (5.0f, 5.0f, std::max (s - 6.0f, 0.0f), std::max (h - 6.0f, 0.0f));
    const bool on = button.getToggleState();

    g.setColour (on ? palette::accent : palette::menuBackground);
    g.fillRoundedRectangle (box, 2.0f);
    g.setColour (juce::Colour (0xff5a3420));
    g.drawRoundedRectangle (box, 2.0f, 1.0f);

    if (on)
    {
        g.setColour (palette::bone);
        // The check is two strokes that meet 1 pixel left of the box's centre and 3 pixels above
        // its bottom.
        g.drawLine (box.getX() + 3.0f, box.getCentreY(), box.getCentreX() - 1.0f, box.getBottom() - 3.0f, 2.0f);
        g.drawLine (box.getCentreX() - 1.0f, box.getBottom() - 3.0f, box.getRight() - 3.0f, box.getY() + 3.0f, 2.0f);
    }

    g.setColour (palette::bone);
    g.setFont (boldFont (12.0f));
    g.drawText (button.getButtonText().toUpperCase(),
                juce::Rectangle<float> (s + 8.0f, 2.0f, std::max (w - s - 6.0f, 0.0f), h),
                juce::Justification::centredLeft, true);
}

void strokeArc (juce::Graphics& g, float cx, float cy, float radius, float from, float to, float width)
{
    juce::Path arc;
    // The angles are in radians, clockwise from twelve o'clock. The rounded caps reach past both
    // ends by half the stroke width.
    arc.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, true);
    g.strokePath (arc, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

// Components that use this look-and-feel find these colours through findColour, so any control
// without its own colour set draws in the palette.
WrellLookAndFeel::WrellLookAndFeel()
{
    setColour (juce::Slider::textBoxTextColourId, palette::labelText);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::Label::textColourId, palette::labelText);
    setColour (juce::ComboBox::textColourId, palette::bone);
    setColour (juce::ComboBox::arrowColourId, palette::accent);
    setColour (juce::PopupMenu::backgroundColourId, palette::menuBackground);
    setColour (juce::PopupMenu::textColourId, palette::bone);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, palette::rust);
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
    setColour (juce::ToggleButton::textColourId, palette::bone);
    setColour (juce::TextButton::textColourOffId, palette::bone);
    setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    setColour (juce::AlertWindow::backgroundColourId, palette::menuBackground);
    setColour (juce::AlertWindow::textColourId, palette::bone);
    setColour (juce::AlertWindow::outlineColourId, palette::rust);
    setColour (juce::TextEditor::backgroundColourId, palette::darkFill);
    setColour (juce::TextEditor::textColourId, palette::bone);
    setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff5a3420));
    setColour (juce::TextEditor::focusedOutlineColourId, palette::amber);
    setColour (juce::TextEditor::highlightColourId, palette::rust.withAlpha (0.6f));
    setColour (juce::CaretComponent::caretColourId, palette::hot);
    // The editor's tooltip window draws through this look-and-feel's own colours.
    setColour (juce::TooltipWindow::backgroundColourId, palette::menuBackground);
    setColour (juce::TooltipWindow::textColourId, palette::bone);
    setColour (juce::TooltipWindow::outlineColourId, palette::rust);

    // Built last and only once; every knob draw reuses this image.
    knobTexture = buildKnobTexture();
}

WrellLookAndFeel::~WrellLookAndFeel() = default;

// The backgroundColour argument is ignored. The style is chosen by the button's component name:
// only an exact "raiseHell" gets the dark face.
void WrellLookAndFeel::drawButtonBackground (juce::Graphics& g,
                                             juce::Button& button,
                                             const juce::Colour&,
                                             bool shouldDrawButtonAsHighlighted,
                                             bool shouldDrawButtonAsDown)
{
    const auto body = insetBody (button.getWidth(), button.getHeight());
    const auto face = button.getName() == "raiseHell"
                          ? raiseHellFace (shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown)
                          : ordinaryFace (shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    g.setColour (face.shadow);
    // The shadow is drawn first, so the body covers all of it except a rim at the lower right.
    g.fillRoundedRectangle (body.withPosition (face.shadowOrigin), 3.0f);

    // Both x coordinates are 0, so the gradient changes only vertically.
    g.setGradientFill (juce::ColourGradient (face.top, 0.0f, body.getY(), face.bottom, 0.0f, body.getBottom(), false));
    g.fillRoundedRectangle (body, 3.0f);

    g.setColour (face.border);
    g.drawRoundedRectangle (body, 3.0f, face.borderThickness);
}

juce::Font WrellLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The font height is 62% of the button's height, capped at 17: a 24-pixel button gets 14.88,
    // and a 30-pixel button gets 17 instead of 18.6.
    return withKerning (impactFont (std::min (static_cast<float> (buttonHeight) * 0.62f, 17.0f)), 0.08f);
}

void WrellLookAndFeel::drawToggleButton (juce::Graphics& g,
                                         juce::ToggleButton& button,
                                         bool shouldDrawButtonAsHighlighted,
                                         bool)
{
    const auto w = static_cast<float> (std::max (button.getWidth() - 4, 0));
    const auto h = static_cast<float> (std::max (button.getHeight() - 4, 0));

    // A toggle with no text is drawn as a step cell, and one with text as a checkbox with a label.
    if (button.getButtonText().isEmpty())
        drawGateStep (g, button, shouldDrawButtonAsHighlighted, w, h);
    else
        drawCheckToggle (g, button, w, h);
}

void WrellLookAndFeel::drawAlertBox (juce::Graphics& g,
                                     juce::AlertWindow& alert,
                                     const juce::Rectangle<int>& textArea,
                                     juce::TextLayout& textLayout)
{
    drawAlertBoxOfSize (g, alert.getWidth(), alert.getHeight(), textArea, textLayout);
}

// Drawn in layers: a dark fill, a blood tint that fades out by 60% of the height, a 2-pixel rust
// border with a black line just inside it, four rivets, and finally the text.
void WrellLookAndFeel::drawAlertBoxOfSize (juce::Graphics& g,
                                           int alertWidth,
                                           int alertHeight,
                                           const juce::Rectangle<int>& textArea,
                                           juce::TextLayout& textLayout)
{
    const auto width = static_cast<float> (alertWidth);
    const auto height = static_cast<float> (alertHeight);
    const juce::Rectangle<float> bounds (0.0f, 0.0f, width, height);

    g.setColour (palette::menuBackground);
    g.fillRect (bounds);
    g.setGradientFill (juce::ColourGradient (palette::blood.withAlpha (0.5f), 0.0f, 0.0f,
                                             juce::Colours::transparentBlack, 0.0f, 0.6f * height, false));
    g.fillRect (bounds);

    g.setColour (palette::rust);
    g.drawRect (bounds, 2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRect (juce::Rectangle<float> (2.0f, 2.0f, std::max (width - 4.0f, 0.0f), std::max (height - 4.0f, 0.0f)),
                1.0f);

    // The rivet centres sit 8 pixels in from each corner: a 300 x 150 dialog gets (8, 8), (292,
    // 8), (8, 142) and (292, 142).
    const juce::Point<float> rivets[] = {
        {8.0f, 8.0f}, {width - 8.0f, 8.0f}, {8.0f, height - 8.0f}, {width - 8.0f, height - 8.0f}};

    for (const auto centre : rivets)
    {
        const juce::Rectangle<float> rivet (centre.x - 3.0f, centre.y - 3.0f, 6.0f, 6.0f);
        g.setColour (juce::Colour (0xff6a5a4c));
        g.fillEllipse (rivet);
        g.setColour (palette::rust.withAlpha (0.6f));
        g.drawEllipse (rivet, 1.0f);
    }

    g.setColour (palette::bone);
    textLayout.draw (g, textArea.toFloat());
}

// The button geometry and pressed state are ignored. Passing false to isMouseOver means hovering a
// child does not light the outline.
void WrellLookAndFeel::drawComboBox (
    juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const auto body = insetBody (width, height);
    const auto h = static_cast<float> (height);

    g.setGradientFill (
        juce::ColourGradient (juce::Colour (0xff221b17), 0.0f, 0.0f, juce::Colour (0xff120e0c), 0.0f, h, false));
    g.fillRoundedRectangle (body, 3.0f);

    g.setColour (box.isMouseOver (false) ? palette::amber : juce::Colour (0xff5a3420));
    g.drawRoundedRectangle (body, 3.0f, 1.0f);

    // The arrow is centred 14 pixels in from the right edge: an 8-pixel-wide triangle pointing
    // down, 5 pixels tall.
    const auto cx = static_cast<float> (width - 14);
    const float cy = h / 2.0f;
    juce::Path arrow;
    arrow.addTriangle (cx - 4.0f, cy - 2.0f, cx + 4.0f, cy - 2.0f, cx, cy + 3.0f);
    g.setColour (palette::accent);
    g.fillPath (arrow);
}

juce::Font WrellLookAndFeel::getComboBoxFont (juce::ComboBox&) { return boldFont (13.0f); }

// Returning the label's own font keeps whatever font was set on each label, instead of a
// look-and-feel default.
juce::Font WrellLookAndFeel::getLabelFont (juce::Label& label) { return label.getFont(); }

void WrellLookAndFeel::drawRotarySlider (juce::Graphics& g,
                                         int x,
                                         int y,
                                         int width,
                                         int height,
                                         float sliderPosProportional,
                                         float rotaryStartAngle,
                                         float rotaryEndAngle,
                                         juce::Slider& slider)
{
    const juce::Rectangle<float> area (static_cast<float> (x + 3), static_cast<float> (y + 3),
                                       static_cast<float> (std::max (width - 6, 0)),
                                       static_cast<float> (std::max (height - 6, 0)));
    const float cx = area.getCentreX();
    const float cy = area.getCentreY();
    const float radius = std::min (area.getWidth(), area.getHeight()) / 2.0f;
    // The angle moves linearly with position: halfway through the range gives the midpoint of the
    // start and end angles.
    const float toAngle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);

    // For an 80 x 80 slider, the area is 74 wide, the radius 37, the track 4.81 and the arc radius
    // 32.19. The knob body radius below then comes to about 26.9.
    const float track = std::max (radius * 0.13f, 2.5f);
    const float arcRadius = radius - track;

    g.setColour (juce::Colour (0xff120e0c));
    // The dark stroke is 2 wider than the groove, so it shows as a 1-pixel outline on either side.
    strokeArc (g, cx, cy, arcRadius, rotaryStartAngle, rotaryEndAngle, track + 2.0f);
    g.setColour (juce::Colour (0xff3a2418));
    strokeArc (g, cx, cy, arcRadius, rotaryStartAngle, rotaryEndAngle, track);

    // The text box is a child: hovering it does not light the arc.
    const bool hot = slider.isMouseOver (false) || slider.isMouseButtonDown();
    const auto valueColour = hot ? palette::hot : palette::accent;
    // A faint stroke 3 wider than the value arc is drawn under it as a glow.
    g.setColour (valueColour.withAlpha (static_cast<juce::uint8> (0x40)));
    strokeArc (g, cx, cy, arcRadius, rotaryStartAngle, toAngle, track + 3.0f);
    g.setColour (valueColour);
    strokeArc (g, cx, cy, arcRadius, rotaryStartAngle, toAngle, track);

    const float rb = radius - 2.1f * track;

    // Small sliders show only the arcs: at 20 x 20 the radius is 7, the track 2.5 and rb 1.75, so
    // no body is drawn.
    if (rb < 4.0f)
        return;

    const juce::Rectangle<float> body (cx - rb, cy - rb, 2.0f * rb, 2.0f * rb);

    g.setColour (juce::Colour (0x8c000000));
    g.fillEllipse (cx - rb + 1.5f, cy - rb + 2.5f, 2.0f * rb, 2.0f * rb);

    // The light stop is at the upper left and the dark stop past the lower right, so the body
    // looks lit from above left.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff6a5a4c), cx - 0.5f * rb, cy - 0.7f * rb,
                                             juce::Colour (0xff17120f), cx + 0.6f * rb, cy + rb, true));
    g.fillEllipse (body);

    {
        // Saved and restored so that the elliptical clip and the 0.9 opacity apply only to the
        // texture, not to the ticks and pointer.
        g.saveState();
        juce::Path clip;
        clip.addEllipse (body);
        g.reduceClipRegion (clip);
        g.setOpacity (0.9f);

        // Each knob shows its own patch of the shared texture, fixed for its lifetime.
        const auto k = static_cast<float> ((reinterpret_cast<std::uintptr_t> (&slider) >> 4) & 63u);

        // The image is 2.8 rb wide and starts 1.4 rb left of and above the centre, so at k = 0 it
        // covers the body centrally. k then shifts it by up to 18.9 pixels left and 12.6 pixels
        // down.
        if (knobTexture.isValid())
        {
            const float side = std::max (2.8f * rb, 0.0f);
            g.drawImage (knobTexture,
                         juce::Rectangle<float> (cx - 1.4f * rb - 0.3f * k, cy - 1.4f * rb + 0.2f * k, side, side),
                         juce::RectanglePlacement::stretchToFit);
        }

        g.restoreState();
    }

    g.setColour (juce::Colour (0xcc0f0b09));

    // The 28 ticks start at angle 0, pointing right, and run clockwise on screen because y grows
    // downward. Each spans the outer 14% of the body's radius.
    for (int i = 0; i < 28; ++i)
    {
        const float a = static_cast<float> (i) / 28.0f * juce::MathConstants<float>::twoPi;
        const float c = std::cos (a);
        const float s = std::sin (a);
        g.drawLine (cx + 0.86f * rb * c, cy + 0.86f * rb * s, cx + rb * c, cy + rb * s, 1.0f);
    }

    g.setColour (juce::Colour (0xff0b0807));
    g.drawEllipse (body, 1.2f);

    juce::Path pointer;
    // The pointer is built around the origin pointing up, from 0.92 rb to 0.32 rb above the
    // centre, so that rotating by toAngle aims it the same way as the end of the value arc. A dark
    // copy offset by (0.8, 1.0) is drawn first as its shadow.
    pointer.addRoundedRectangle (-1.6f, -0.92f * rb, 3.2f, 0.6f * rb, 1.2f);
    g.setColour (juce::Colour (0x80000000));
    g.fillPath (pointer, juce::AffineTransform::rotation (toAngle).translated (cx + 0.8f, cy + 1.0f));
    g.setColour (palette::bone);
    g.fillPath (pointer, juce::AffineTransform::rotation (toAngle).translated (cx, cy));
}
