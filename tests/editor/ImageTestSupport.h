/*
 * Pixel helpers for the drawing tests: an exact image comparison, a largest-channel colour
 * distance, a cleared ARGB canvas and a count of inked pixels. PrintTo makes gtest show Colours as
 * hex in failure messages.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>
#include <cstring>
#include <ostream>

namespace juce
{
// gtest finds PrintTo by argument-dependent lookup, so it has to live in namespace juce beside
// Colour.
inline void PrintTo (const Colour& colour, std::ostream* os) { *os << "0x" << colour.toDisplayString (true); }
} // namespace juce

namespace morvane_test
{
// Bit-for-bit equality of size, format and every pixel.
inline bool identicalPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getFormat() != b.getFormat() || a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    // Only width × pixelStride bytes of each row are compared, so any padding past the last pixel
    // is ignored.
    const auto rowBytes = static_cast<size_t> (da.width * da.pixelStride);

    for (int y = 0; y < da.height; ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), rowBytes) != 0)
            return false;

    return true;
}

// Largest difference of any channel, alpha included.
inline int channelDistance (juce::Colour a, juce::Colour b)
{
    // For example, (10,20,30,255) against (13,20,25,250) differs by 3, 0, 5 and 5, so the distance
    // is 5.
    const int d[] = {std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                     std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha())};
    int m = 0;
    for (int v : d)
        m = v > m ? v : m;
    return m;
}

inline juce::Image transparentImage (int width, int height)
{
    // The true argument clears the image, so every pixel starts with alpha 0.
    return juce::Image (juce::Image::ARGB, width, height, true, juce::NativeImageType());
}

inline int countPixelsWithAlpha (const juce::Image& image)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    return count;
}
} // namespace morvane_test
