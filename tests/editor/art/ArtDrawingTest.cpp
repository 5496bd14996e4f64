#include "editor/art/ArtDrawing.h"

#include "editor/ImageTestSupport.h"

#include <gtest/gtest.h>

using namespace morvane;
using morvane_test::identicalPixels;
using morvane_test::transparentImage;

namespace
{
// The generator's position: how many nextFloat calls a routine took, found by replaying a twin.
int stepsTaken (juce::Random used, juce::int64 seed)
{
    juce::Random twin (seed);
    const int next = used.nextInt();
    for (int steps = 0; steps < 64; ++steps)
    {
        juce::Random probe = twin;
        if (probe.nextInt() == next)
            return steps;
        twin.nextFloat();
    }
    return -1;
}

template <typename Draw>
juce::Image render (int width, int height, float scale, Draw&& draw)
{
    auto image = transparentImage (width, height);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    draw (g);
    return image;
}

bool clearOutside (const juce::Image& image, juce::Rectangle<int> keep, juce::Rectangle<int> alsoKeep = {})
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (!keep.contains (x, y) && !alsoKeep.contains (x, y) && image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}
} // namespace

TEST (ArtDrawing, RivetTakesOneDrawAndHangsADripOfThreeToTwelve)
{
    for (juce::int64 seed : {1, 1991, 77, 4242})
    {
        juce::Random random (seed);
        const float u = juce::Random (seed).nextFloat();
        const auto image =
            render (40, 40, 1.0f, [&] (juce::Graphics& g) { drawRivet (g, random, 20.0f, 10.0f, 4.0f); });
        EXPECT_EQ (stepsTaken (random, seed), 1);

        // The drip column below the rivet's shadow: its lowest inked row is the drip's end.
        int lowest = -1;
        for (int y = 0; y < 40; ++y)
            if (image.getPixelAt (19, y).getAlpha() > 0)
                lowest = y;
        const float dripEnd = 10.0f + 4.0f + 3.0f + 9.0f * u;
        EXPECT_NEAR (static_cast<float> (lowest) + 1.0f, dripEnd, 1.0f) << "seed " << seed;
        EXPECT_TRUE (clearOutside (image, {15, 5, 11, 23}));
    }
}

TEST (ArtDrawing, PanelFrameTakesFourDrawsAndAccentAddsOnlyTheInnerOutline)
{
    const juce::Rectangle<float> panel (10.0f, 10.0f, 120.0f, 70.0f);
    juce::Image frames[2];

    for (bool accented : {false, true})
    {
        juce::Random random (1991);
        frames[accented ? 1 : 0] =
            render (150, 100, 1.0f, [&] (juce::Graphics& g) { drawPanelFrame (g, random, panel, accented); });
        EXPECT_EQ (stepsTaken (random, 1991), 4);
    }

    int changed = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 150; ++x)
        {
            if (frames[0].getPixelAt (x, y) == frames[1].getPixelAt (x, y))
                continue;
            ++changed;
            // Only along the outline 2 in from the frame (drawn 1.5 thick inwards from there).
            const bool onRing = panel.reduced (1.0f).contains ((float) x + 0.5f, (float) y + 0.5f) &&
                                !panel.reduced (4.5f).contains ((float) x + 0.5f, (float) y + 0.5f);
            ASSERT_TRUE (onRing) << x << ", " << y;
        }
    EXPECT_GT (changed, 300);

    // The inner outline is the accent colour where no rivet covers it.
    const auto ring = frames[1].getPixelAt (70, 12);
    EXPECT_GT (ring.getRed(), ring.getGreen() + 40);
}

TEST (ArtDrawing, PanelFrameRivetsSitSixInFromEachCorner)
{
    juce::Random random (3);
    const auto image = render (150, 100, 1.0f,
                               [&] (juce::Graphics& g) {
                                   drawPanelFrame (g, random, {10.0f, 10.0f, 120.0f, 70.0f}, false);
                               });

    for (auto [cx, cy] : {std::pair{16, 16}, {124, 16}, {16, 74}, {124, 74}})
    {
        const auto dome = image.getPixelAt (cx - 1, cy - 1);
        EXPECT_EQ (dome.getAlpha(), 255) << cx << ", " << cy;
        EXPECT_GT (dome.getRed(), 0x2a) << cx << ", " << cy;
    }
    // Between the rivets the panel is left open.
    EXPECT_EQ (image.getPixelAt (70, 45).getAlpha(), 0);
}

TEST (ArtDrawing, BadgesRepeatExactlyStayInsideAndRestoreTheClip)
{
    using Badge = void (*) (juce::Graphics&, juce::Rectangle<float>);
    for (Badge badge : {static_cast<Badge> (drawLogoBadge), static_cast<Badge> (drawEmblemBadge)})
    {
        const auto draw = [&]
        {
            return render (200, 200, 2.0f,
                           [&] (juce::Graphics& g)
                           {
                               badge (g, {18.0f, 12.0f, 76.0f, 76.0f});
                               // A fill after the badge reaches the corner only if the badge's clip was undone.
                               g.setColour (juce::Colours::white);
                               g.fillRect (0.0f, 0.0f, 2.0f, 2.0f);
                           });
        };
        const auto image = draw();
        EXPECT_TRUE (identicalPixels (image, draw()));
        EXPECT_EQ (image.getPixelAt (1, 1), juce::Colours::white);

        // Only the disc and its shadow leave marks: the glows are clipped to the inner disc.
        EXPECT_TRUE (clearOutside (image, {34, 22, 160, 162}, {0, 0, 4, 4}));
        EXPECT_EQ (image.getPixelAt (2 * 56, 2 * 12 + 4).getAlpha(), 255);
    }
}

TEST (ArtDrawing, EmblemHasAGlowingOrbAboveADarkCastle)
{
    const juce::Rectangle<float> r (0.0f, 0.0f, 100.0f, 100.0f);
    const auto image = render (100, 100, 1.0f, [&] (juce::Graphics& g) { drawEmblemBadge (g, r); });

    // Inner disc (20, 20, 60, 60); the orb's box is (33.5, 23.6, 33, 33).
    const auto orb = image.getPixelAt (46, 36);
    EXPECT_GT (orb.getRed(), 180);
    EXPECT_GT (orb.getRed(), orb.getGreen() + 60);
    EXPECT_GT (orb.getGreen(), orb.getBlue());

    // The middle tower's body near the bottom of the disc is the silhouette colour.
    EXPECT_LE (morvane_test::channelDistance (image.getPixelAt (40, 74), juce::Colour (0xff070505)), 2);
}

TEST (ArtDrawing, LogoHasThreeAccentSlashesWithDarkGrooves)
{
    const juce::Rectangle<float> r (0.0f, 0.0f, 100.0f, 100.0f);
    const auto image = render (100, 100, 1.0f, [&] (juce::Graphics& g) { drawLogoBadge (g, r); });

    // Inner disc (20, 20, 60, 60): along the middle row each blade shows accent on both sides of its groove.
    int stretches = 0;
    bool inSlash = false;
    for (int x = 20; x < 80; ++x)
    {
        const auto c = image.getPixelAt (x, 50);
        const bool accent = c.getRed() > 150 && c.getRed() > c.getGreen() + 80;
        stretches += accent && !inSlash ? 1 : 0;
        inSlash = accent;
    }
    EXPECT_EQ (stretches, 6);
}
