#include "editor/EditorTestSupport.h"
#include "editor/Fonts.h"

#include <gtest/gtest.h>

namespace
{
// The face a font really draws with: "Impact" only where the system has it, never the platform's
// stand-in for a missing name.
void expectCaptionFace (const juce::Font& font, const juce::String& what)
{
    if (morvane::systemHasImpact())
        EXPECT_EQ (font.getTypefaceName(), "Impact") << what;
    else
        EXPECT_EQ (font.getTypefacePtr(), morvane::embeddedCaptionFont (15.0f).getTypefacePtr()) << what;
}

// Every caption is measured with the font the art draws it in, every knob label with the font the label
// holds, against the room each really has.
TEST (EditorText, EveryCaptionAndKnobLabelFitsItsRectangle)
{
    morvane_test::OpenEditor open;
    auto& editor = *open.editor;

    for (const auto& section : editor.sections)
    {
        const float width = static_cast<float> (section.bounds.getWidth() - 40);
        const auto font = morvane::captionFont (section.title, width);
        expectCaptionFace (font, section.title);
        EXPECT_LE (morvane::lineWidth (morvane::withKerning (font, morvane::captionKerning), section.title), width)
            << section.title;
        EXPECT_LE (font.getHeight(), 18.0f) << section.title;
    }

    for (const auto& knob : editor.knobs)
    {
        const auto& label = knob->label;
        const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
        EXPECT_LE (morvane::lineWidth (label.getFont(), label.getText()), static_cast<float> (area.getWidth()))
            << label.getText();
        EXPECT_LE (label.getFont().getHeight(), static_cast<float> (area.getHeight())) << label.getText();
        if (knob->isMacro)
            expectCaptionFace (label.getFont(), label.getText());
    }
}

// Where "Impact" is missing the compiled-in face draws every letter the art uses, at the asked height.
TEST (EditorText, EmbeddedFaceDrawsTheCaptionLetters)
{
    const auto font = morvane::impactFont (15.0f, false);
    ASSERT_NE (font.getTypefacePtr(), nullptr);
    EXPECT_NE (font.getTypefaceName(), "Impact");
    EXPECT_FLOAT_EQ (font.getHeight(), 15.0f);

    const juce::String letters ("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789'/.:");
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    font.getGlyphPositions (letters, glyphs, offsets);
    ASSERT_EQ (glyphs.size(), letters.length());
    for (int i = 0; i < glyphs.size(); ++i)
    {
        juce::Path outline;
        font.getTypefacePtr()->getOutlineForGlyph (glyphs[i], outline);
        EXPECT_FALSE (outline.isEmpty()) << letters.substring (i, i + 1);
    }

    // Condensed: "MORVANE" at 66 is narrower than the title's 330-pixel area at the same height.
    EXPECT_LT (morvane::lineWidth (morvane::impactFont (66.0f, false), "MORVANE"), 326.0f);
}
} // namespace
