/*
 * Builds the editor's fonts: a system face found by name where it is installed, otherwise a
 * typeface parsed once from data compiled into the binary, plus a bold default face. Helpers
 * measure one line of text and shrink a font to fit a width. captionFont and fittedKnobLabelFont
 * combine these, measuring with kerning applied.
 */
#include "editor/Fonts.h"

#include "EditorFonts.h"

namespace morvane
{
namespace
{
    // One typeface for the whole process, parsed on first use; JUCE's shutdown releases it with its own
    // typeface cache, and a later start (a host reloading the plug-in) builds it anew.
    class EmbeddedFace : private juce::DeletedAtShutdown
    {
    public:
        EmbeddedFace() = default;
        ~EmbeddedFace() override { clearSingletonInstance(); }

        const juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor (
            morvane_fonts::BebasNeueBold_otf, static_cast<size_t> (morvane_fonts::BebasNeueBold_otfSize));

        JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (EmbeddedFace)
        JUCE_DECLARE_NON_COPYABLE (EmbeddedFace)
    };
} // namespace

JUCE_IMPLEMENT_SINGLETON (EmbeddedFace)

bool systemHasImpact()
{
    static const bool installed = juce::Font::findAllTypefaceNames().contains ("Impact");
    return installed;
}

juce::Font embeddedCaptionFont (float height)
{
    // Each call wraps the same shared typeface, which is created on the first call.
    return juce::Font (EmbeddedFace::getInstance()->typeface).withHeight (height);
}

juce::Font impactFont (float height, bool impactInstalled)
{
    if (impactInstalled)
        return juce::Font ("Impact", height, juce::Font::plain);
    return embeddedCaptionFont (height);
}

juce::Font impactFont (float height) { return impactFont (height, systemHasImpact()); }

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

    // Height scales by maxWidth / width, so text 120 wide at height 15 shrinks to height 11.25 to
    // fit 90; text that already fits keeps its height.
    if (width > maxWidth)
        return font.withHeight (font.getHeight() * (maxWidth / width));

    return font;
}

juce::Font captionFont (const juce::String& title, float width)
{
    return fitFont (impactFont (15.0f), captionKerning, title, width);
}

juce::Font knobLabelFont (bool isMacro)
{
    return isMacro ? withKerning (impactFont (19.0f), 0.08f) : withKerning (boldFont (11.0f), 0.06f);
}

juce::Font fittedKnobLabelFont (bool isMacro, const juce::String& text, float width)
{
    const auto font = knobLabelFont (isMacro);
    // The label font already carries its kerning, so measuring with that same factor gives the
    // width as drawn, and the returned font keeps it.
    return fitFont (font, font.getExtraKerningFactor(), text, width);
}
} // namespace morvane
