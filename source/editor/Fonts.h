#pragma once

#include <juce_graphics/juce_graphics.h>

// Every font the editor builds and every text measurement goes through here,
// so the few calls that differ between JUCE versions live in one place.
namespace morvane
{
// "Impact" by name, plain; the platform's fallback typeface stands in when it is missing.
juce::Font impactFont (float height);

// The default typeface, bold.
juce::Font boldFont (float height);

// The font with its extra kerning factor replaced.
juce::Font withKerning (const juce::Font& font, float kerning);

// Width of the union of the glyph boxes of text laid out on one line, whitespace included.
float lineWidth (const juce::Font& font, const juce::String& text);

// The font shrunk, never grown, so text measured with the given kerning fits
// maxWidth. The result carries the font's own kerning: the caller applies the
// kerning again when drawing.
juce::Font fitFont (const juce::Font& font, float kerning, const juce::String& text, float maxWidth);
} // namespace morvane
