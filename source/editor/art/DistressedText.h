#pragma once

#include <juce_graphics/juce_graphics.h>

namespace morvane
{
// Erodes an image's alpha like worn paint: where the noise is below threshold
// a pixel keeps 8 % of its alpha, and every pixel keeps a further 70 to 100 %.
// Colour channels are untouched; an alpha never rises. scale is the image's
// pixels per logical pixel, so the wear has the same grain at any resolution.
// A null image is left alone.
void alphaDistress (juce::Image& image, float scale, float threshold, int seed);

// Text drawn at scale times the given size into a transparent image, then
// distressed. Callers draw it back stretched into width x height. A size that
// rounds to no pixels gives a null image.
juce::Image distressedText (const juce::String& text,
                            int width,
                            int height,
                            juce::Font font,
                            juce::Colour colour,
                            juce::Justification justification,
                            float scale,
                            float threshold,
                            int seed,
                            float kerning);
} // namespace morvane
