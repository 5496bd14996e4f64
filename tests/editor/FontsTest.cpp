/*
 * Checks the font helpers: each shortcut asks for its typeface, height and style, lineWidth counts
 * trailing spaces and extra kerning, and fitFont only ever shrinks a font to fit a width. Without
 * "Impact" on the system, impactFont falls back to the compiled-in caption face at the same
 * height.
 */
#include "editor/Fonts.h"

#include <gtest/gtest.h>

using namespace morvane;

TEST (Fonts, ShortcutsAskForTheirTypefaceHeightAndStyle)
{
    const auto impact = impactFont (15.0f, true);
    EXPECT_EQ (impact.getTypefaceName(), "Impact");
    EXPECT_FLOAT_EQ (impact.getHeight(), 15.0f);
    EXPECT_FALSE (impact.isBold());
    EXPECT_FALSE (impact.isItalic());

    // Without "Impact" on the system the compiled-in face stands in, at the same height.
    const auto embedded = impactFont (15.0f, false);
    EXPECT_EQ (embedded.getTypefacePtr(), embeddedCaptionFont (15.0f).getTypefacePtr());
    EXPECT_FLOAT_EQ (embedded.getHeight(), 15.0f);
    EXPECT_EQ (impactFont (15.0f).getTypefaceName(), impactFont (15.0f, systemHasImpact()).getTypefaceName());

    const auto bold = boldFont (10.5f);
    EXPECT_EQ (bold.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_FLOAT_EQ (bold.getHeight(), 10.5f);
    EXPECT_TRUE (bold.isBold());

    // A second withKerning replaces the first factor instead of adding to it, so 0.3 and then 0.1
    // leaves 0.1.
    EXPECT_FLOAT_EQ (withKerning (withKerning (bold, 0.3f), 0.1f).getExtraKerningFactor(), 0.1f);
}

TEST (Fonts, LineWidthCountsWhitespaceAndKerning)
{
    const auto font = impactFont (25.0f);
    EXPECT_GT (lineWidth (font, "AB  "), lineWidth (font, "AB"));
    EXPECT_GT (lineWidth (withKerning (font, 0.2f), "KESTRANE"), lineWidth (font, "KESTRANE"));
    // An empty string measures exactly zero.
    EXPECT_EQ (lineWidth (font, {}), 0.0f);
}

TEST (Fonts, FitFontShrinksToTheWidthAndNeverGrows)
{
    const auto font = impactFont (25.0f);
    const juce::String text ("KESTRANE");
    const float kerning = 0.08f;
    // The natural width is measured with the extra kerning, which fitFont is given apart from the
    // font.
    const float natural = lineWidth (withKerning (font, kerning), text);
    ASSERT_GT (natural, 20.0f);

    // Fits, or exactly fits: unchanged.
    for (float room : {natural * 3.0f, natural})
    {
        const auto same = fitFont (font, kerning, text, room);
        EXPECT_FLOAT_EQ (same.getHeight(), 25.0f);
        EXPECT_EQ (same.getExtraKerningFactor(), font.getExtraKerningFactor());
    }

    // Too wide: scaled by the ratio, without the measuring kerning, and then fits within a pixel.
    const float room = natural * 0.6f;
    const auto fitted = fitFont (font, kerning, text, room);
    // The room is 0.6 of the natural width, so the height goes from 25 to 15, and the font keeps
    // its own kerning, not 0.08.
    EXPECT_FLOAT_EQ (fitted.getHeight(), 25.0f * (room / natural));
    EXPECT_EQ (fitted.getExtraKerningFactor(), font.getExtraKerningFactor());
    EXPECT_EQ (fitted.getTypefaceName(), font.getTypefaceName());
    // When measured again with the kerning, the fitted text may run up to one pixel past the room.
    EXPECT_LE (lineWidth (withKerning (fitted, kerning), text), room + 1.0f);
}
