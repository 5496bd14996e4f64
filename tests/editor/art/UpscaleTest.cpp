#include "editor/art/Upscale.h"

#include "editor/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <system_error>

using namespace morvane;

namespace
{
juce::Image noiseImage (int width, int height, int seed)
{
    juce::Image image (juce::Image::RGB, width, height, false, juce::NativeImageType());
    juce::Random random (seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour (static_cast<juce::uint32> (random.nextInt()) | 0xff000000u));
    return image;
}

// What the background used to do: JUCE's own drawImage at twice the size into a cleared image.
juce::Image juceUpscale (const juce::Image& source)
{
    const int w = source.getWidth(), h = source.getHeight();
    juce::Image result (juce::Image::RGB, 2 * w, 2 * h, true, juce::NativeImageType());
    juce::Graphics g (result);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (source, 0, 0, 2 * w, 2 * h, 0, 0, w, h);
    return result;
}

std::thread noThread (std::function<void()>)
{
    throw std::system_error (std::make_error_code (std::errc::resource_unavailable_try_again));
}
} // namespace

// Pixel for pixel what JUCE draws, edges and corners included, for sizes down to a single pixel;
// the same on one thread as on several.
TEST (Upscale, MatchesJuceDrawingAtTwiceTheSize)
{
    const int sizes[][2] = {{1, 1}, {1, 5}, {6, 1}, {2, 2}, {3, 7}, {37, 23}, {120, 80}, {1120, 896}};
    int seed = 1;

    for (const auto& size : sizes)
    {
        const auto source = noiseImage (size[0], size[1], seed++);
        const auto expected = juceUpscale (source);
        EXPECT_TRUE (morvane_test::identicalPixels (upscaleTwice (source), expected)) << size[0] << " x " << size[1];
        EXPECT_TRUE (morvane_test::identicalPixels (upscaleTwice (source, noThread), expected))
            << size[0] << " x " << size[1] << " on one thread";
    }
}

TEST (Upscale, NothingForANullOrNonRgbSource)
{
    EXPECT_FALSE (upscaleTwice (juce::Image()).isValid());
    EXPECT_FALSE (upscaleTwice (juce::Image (juce::Image::ARGB, 4, 4, true)).isValid());
}
