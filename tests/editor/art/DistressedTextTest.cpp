/*
 * Tests for alphaDistress, which wears away the alpha of an image in place, and for
 * distressedText, which renders a string into an ARGB image at twice the requested size and wears
 * it. The alpha tests run on the same striped image, so opaque, half-transparent and fully
 * transparent pixels are all covered. They show that alpha only falls, colour survives,
 * transparent pixels are untouched, the threshold sets how much survives, and the seed alone
 * decides the pattern. The text tests check size, colour, placement, repeatability and the null
 * result for a size with no pixels.
 */
#include "editor/art/DistressedText.h"
#include "editor/Fonts.h"
#include "editor/art/ArtNoise.h"

#include "editor/ImageTestSupport.h"

#include <gtest/gtest.h>

using namespace morvane;
using morvane_test::identicalPixels;

namespace
{
// Opaque, half-transparent and fully transparent stripes in several colours.
juce::Image stripes()
{
    // Stripes are 8 pixels wide and cycle through the four colours, so the 96-pixel width holds 12
    // stripes with each colour appearing three times.
    auto image = morvane_test::transparentImage (96, 40);
    const juce::Colour colours[] = {juce::Colour (0xffd6c7a6), juce::Colour (0x80ff6a3d), juce::Colour (0x00000000),
                                    juce::Colour (0xff202020)};
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            image.setPixelAt (x, y, colours[(x / 8) % 4]);
    return image;
}

// juce::Image copies share their pixel data, so a deep copy is needed or distressing the "copy"
// would also alter the original being compared.
juce::Image copyOf (const juce::Image& image) { return image.createCopy(); }
} // namespace

TEST (AlphaDistress, ErodesAlphaOnlyAndNeverRaisesIt)
{
    const auto original = stripes();
    auto worn = copyOf (original);
    // The third argument is the threshold. Here it is 0.3 with seed 666.
    alphaDistress (worn, 2.0f, 0.3f, 666);

    int eroded = 0;
    for (int y = 0; y < original.getHeight(); ++y)
        for (int x = 0; x < original.getWidth(); ++x)
        {
            const auto before = original.getPixelAt (x, y);
            const auto after = worn.getPixelAt (x, y);
            ASSERT_LE (after.getAlpha(), before.getAlpha());

            if (before.getAlpha() == 0)
            {
                // The full ARGB value is compared, so even the colour hidden under zero alpha must
                // be left alone.
                ASSERT_EQ (after.getARGB(), before.getARGB()) << "transparent pixel touched at " << x << ", " << y;
                continue;
            }

            eroded += after.getAlpha() < before.getAlpha() ? 1 : 0;

            // Premultiplied storage rounds the colour of a faint pixel, so compare only where enough alpha is left.
            if (after.getAlpha() >= 96)
            {
                // The original alpha is restored before comparing, so only the colour channels are
                // measured, within 3 per channel.
                ASSERT_LE (morvane_test::channelDistance (after.withAlpha (before.getAlpha()), before), 3)
                    << "colour changed at " << x << ", " << y;
            }
        }

    // Requiring some erosion keeps the test from passing on a function that does nothing.
    EXPECT_GT (eroded, 0);
}

TEST (AlphaDistress, ThresholdAtOrBelowZeroLeavesOnlyTheJitter)
{
    const auto original = stripes();
    auto worn = copyOf (original);
    alphaDistress (worn, 2.0f, 0.0f, 10);

    for (int y = 0; y < original.getHeight(); ++y)
        for (int x = 0; x < original.getWidth(); ++x)
        {
            const int before = original.getPixelAt (x, y).getAlpha();
            const int after = worn.getPixelAt (x, y).getAlpha();
            // With every pixel at or above a threshold of 0, only the jitter removes alpha, and it
            // removes at most 30%. For example, an alpha of 128 must stay at or above 89.
            ASSERT_GE (after, static_cast<int> (0.7f * static_cast<float> (before))) << x << ", " << y;
            ASSERT_LE (after, before);
        }
}

TEST (AlphaDistress, BelowThresholdKeepsAtMostEightPercent)
{
    // Noise never reaches 1.5, so every pixel is below the threshold.
    const auto original = stripes();
    auto worn = copyOf (original);
    alphaDistress (worn, 2.0f, 1.5f, 10);

    // For example, an opaque 255 may keep at most round(20.4) = 20, and a half-transparent 128 at
    // most 10.
    for (int y = 0; y < original.getHeight(); ++y)
        for (int x = 0; x < original.getWidth(); ++x)
            ASSERT_LE (worn.getPixelAt (x, y).getAlpha(),
                       juce::roundToInt (0.08f * static_cast<float> (original.getPixelAt (x, y).getAlpha())));
}

TEST (AlphaDistress, SameSeedSamePixelsOtherSeedOtherWear)
{
    // Three separate calls give three independent images, so distressing one leaves the others
    // unchanged.
    auto a = stripes(), b = stripes(), c = stripes();
    alphaDistress (a, 2.0f, 0.3f, 5);
    alphaDistress (b, 2.0f, 0.3f, 5);
    alphaDistress (c, 2.0f, 0.3f, 6);

    EXPECT_TRUE (identicalPixels (a, b));
    // Changing the seed by one must change at least one pixel.
    EXPECT_FALSE (identicalPixels (a, c));
}

TEST (AlphaDistress, NullImageIsLeftAlone)
{
    juce::Image none;
    // A null image must pass through without being made valid and without crashing.
    alphaDistress (none, 2.0f, 0.3f, 1);
    EXPECT_FALSE (none.isValid());
}

TEST (DistressedText, EmptyTextGivesATransparentImageOfTwiceTheSize)
{
    // The requested 120 by 16 doubles to 240 by 32. Empty text still yields a valid image, unlike
    // the zero-size case below.
    const auto image = distressedText ({}, 120, 16, impactFont (14.0f), juce::Colours::white,
                                       juce::Justification::centredLeft, 2.0f, 0.2f, 7, 0.15f);

    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getFormat(), juce::Image::ARGB);
    EXPECT_EQ (image.getWidth(), 240);
    EXPECT_EQ (image.getHeight(), 32);
    EXPECT_EQ (morvane_test::countPixelsWithAlpha (image), 0);
}

TEST (DistressedText, DrawsWornTypeInItsColourAndRepeatsExactly)
{
    const juce::Colour bone (0xffd6c7a6);
    const auto draw = [&] (int seed)
    {
        return distressedText ("PRESET", 120, 16, boldFont (14.0f), bone, juce::Justification::centredLeft, 2.0f, 0.2f,
                               seed, 0.15f);
    };
    const auto image = draw (7);

    // The same seed must reproduce every pixel, and a different seed must change the wear.
    EXPECT_TRUE (identicalPixels (image, draw (7)));
    EXPECT_FALSE (identicalPixels (image, draw (8)));

    int inked = 0, strong = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            inked += c.getAlpha() > 0 ? 1 : 0;
            // Edge pixels carry the rounding of two premultiplied passes.
            if (c.getAlpha() >= 160)
            {
                ++strong;
                // Colour is checked only on well-covered pixels, with alpha removed, against the
                // requested colour within 6 per channel.
                ASSERT_LE (morvane_test::channelDistance (c.withAlpha (1.0f), bone), 6);
            }
        }

    EXPECT_GT (inked, 200);
    EXPECT_GT (strong, 0);

    // Left justified: the right half of a short word stays clear.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 180; x < image.getWidth(); ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0);
}

TEST (DistressedText, NoPixelsGiveANullImage)
{
    // A zero width or a negative height gives a null image rather than an empty valid one.
    EXPECT_FALSE (distressedText ("X", 0, 16, boldFont (10.0f), juce::Colours::white, juce::Justification::centred,
                                  2.0f, 0.2f, 1, 0.0f)
                      .isValid());
    EXPECT_FALSE (distressedText ("X", 20, -3, boldFont (10.0f), juce::Colours::white, juce::Justification::centred,
                                  2.0f, 0.2f, 1, 0.0f)
                      .isValid());
}
