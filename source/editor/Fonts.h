#pragma once

#include <juce_graphics/juce_graphics.h>

// Every font the editor builds and every text measurement goes through here,
// so the few calls that differ between JUCE versions live in one place.
namespace morvane
{
// Whether the system has a typeface named "Impact"; looked up once per process.
bool systemHasImpact();

// "Impact" by name, plain, where the system has it; elsewhere the condensed heavy
// face compiled into the binary (Bebas Neue Bold), so captions keep their width.
juce::Font impactFont (float height);

// The same choice for a system that has "Impact" or lacks it.
juce::Font impactFont (float height, bool impactInstalled);

// The face compiled into the binary, at the given height.
juce::Font embeddedCaptionFont (float height);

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

// A panel caption: "Impact" at 15, shrunk to the caption's width where it would not fit;
// drawn with captionKerning.
constexpr float captionKerning = 0.1f;
juce::Font captionFont (const juce::String& title, float width);

// A knob label's font before it is fitted to its label, kerning included: "Impact" at 19
// for the two macros, the default typeface bold at 11 for every other knob.
juce::Font knobLabelFont (bool isMacro);

// The label font shrunk, kerning kept, so text fits width.
juce::Font fittedKnobLabelFont (bool isMacro, const juce::String& text, float width);
} // namespace morvane
