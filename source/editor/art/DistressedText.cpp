/*
 * Draws text into a transparent ARGB image at scale times its logical size, then wears the text's
 * alpha away in place. distressedText renders through a scaled Graphics and then passes the image
 * to alphaDistress. alphaDistress rewrites each visible pixel's alpha from fractal noise, which
 * picks worn or kept, and from a per-pixel lattice jitter.
 */
#include "editor/art/DistressedText.h"

#include "editor/Fonts.h"
#include "editor/art/ArtNoise.h"

#include <cmath>

namespace morvane
{
void alphaDistress (juce::Image& image, float scale, float threshold, int seed)
{
    if (!image.isValid())
        return;

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    // Noise is sampled at pixel / (7 × scale), so at scale 2 a feature spans 14 image pixels, the
    // same 7 logical pixels as at scale 1.
    const float featureSize = 7.0f * scale;
    // Added unsigned so that a seed near INT_MAX wraps rather than overflowing; the jitter gets a
    // seed of its own, apart from the wear noise.
    const int jitterSeed = static_cast<int> (static_cast<std::uint32_t> (seed) + 99u);

    for (int y = 0; y < pixels.height; ++y)
    {
        for (int x = 0; x < pixels.width; ++x)
        {
            const juce::Colour colour = pixels.getPixelColour (x, y);
            const juce::uint8 alpha = colour.getAlpha();

            if (alpha == 0)
                continue;

            const float n =
                fractalNoise (static_cast<float> (x) / featureSize, static_cast<float> (y) / featureSize, seed, 3);
            const float keep = n < threshold ? 0.08f : 1.0f;
            const float jitter = latticeValue (x, y, jitterSeed) * 0.3f + 0.7f;
            // Example: alpha 200 with jitter 0.85 gives 170 when kept, and nearbyint (13.6) = 14
            // when worn. The 255 cap keeps the cast within a byte.
            const float scaled = std::nearbyint ((jitter * keep) * static_cast<float> (alpha));
            const auto newAlpha = static_cast<juce::uint8> (scaled < 255.0f ? scaled : 255.0f);

            pixels.setPixelColour (x, y, colour.withAlpha (newAlpha));
        }
    }
}

juce::Image distressedText (const juce::String& text,
                            int width,
                            int height,
                            juce::Font font,
                            juce::Colour colour,
                            juce::Justification justification,
                            float scale,
                            float threshold,
                            int seed,
                            float kerning)
{
    const int pixelWidth = juce::roundToInt (static_cast<float> (width) * scale);
    const int pixelHeight = juce::roundToInt (static_cast<float> (height) * scale);

    if (pixelWidth <= 0 || pixelHeight <= 0)
        return {};

    // Cleared, so everything but the glyphs has alpha 0 and alphaDistress skips it.
    juce::Image image (juce::Image::ARGB, pixelWidth, pixelHeight, true, juce::NativeImageType());

    {
        // Scoped so that the context is gone before alphaDistress locks the pixels.
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.setColour (colour);
        g.setFont (withKerning (font, kerning));
        g.drawText (text, juce::Rectangle<float> (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height)),
                    justification, false);
    }

    alphaDistress (image, scale, threshold, seed);
    return image;
}
} // namespace morvane
