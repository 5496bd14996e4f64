#include "editor/Fonts.h"

namespace morvane
{
juce::Font impactFont (float height) { return juce::Font ("Impact", height, juce::Font::plain); }

juce::Font boldFont (float height) { return juce::Font (height, juce::Font::bold); }

juce::Font withKerning (const juce::Font& font, float kerning) { return font.withExtraKerningFactor (kerning); }

float lineWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

juce::Font fitFont (const juce::Font& font, float kerning, const juce::String& text, float maxWidth)
{
    const float width = lineWidth (withKerning (font, kerning), text);

    if (width > maxWidth)
        return font.withHeight (font.getHeight() * (maxWidth / width));

    return font;
}
} // namespace morvane
