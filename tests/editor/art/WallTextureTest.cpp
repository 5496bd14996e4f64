/*
 * Tests for the wall texture, built in three stages. classifyWallPixel decides whether a point
 * lies on steel (a panel or the nameplate), how far it is from the nearest edge, and whether a
 * panel shadow covers it. surfaceColour turns that kind and position into a colour.
 * renderWallTexture and wallPixel produce whole images and single pixels from those stages. The
 * tests pin down half-open rectangles, nameplate priority, shadow rules, multiplicative darkening,
 * the reach of edge wear, determinism, and row-wise threaded rendering matching the per-pixel
 * result.
 */
#include "editor/art/WallTexture.h"

#include "editor/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <system_error>
#include <thread>

using namespace morvane;

namespace
{
WallLayout twoPanels()
{
    WallLayout layout;
    layout.width = 120;
    layout.height = 80;
    // Rectangles are x, y, width, height. The first panel spans 10 to 30 and the second starts at
    // 32, leaving a two-pixel wall gap between them.
    layout.panels = {{10.0f, 10.0f, 20.0f, 20.0f}, {32.0f, 10.0f, 30.0f, 40.0f}};
    layout.nameplate = {80.0f, 5.0f, 30.0f, 20.0f};
    layout.keyboardFrame = {0.0f, 60.0f, 120.0f, 20.0f};
    return layout;
}

// Channels are compared with exact float equality, since the same inputs must give bit-identical
// colours.
bool sameRgb (ArtRgb a, ArtRgb b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }
} // namespace

TEST (WallTexture, PanelsHoldTheirLeftAndTopEdgesButNotTheirRightAndBottom)
{
    const auto layout = twoPanels();
    struct Case
    {
        float x, y;
        bool steel;
        float edgeDistance;
    };
    // Edge distance is the smallest distance to the four sides. At (29, 15) the right side at 30
    // is 1 away. At (20, 20) all four sides are 10 away. At (95, 15) in the nameplate, the top and
    // bottom are 10 away. The right and bottom sides themselves, such as x = 30 or x = 110, are
    // outside.
    const Case cases[] = {
        {10.0f, 15.0f, true, 0.0f},  {15.0f, 10.0f, true, 0.0f},  {29.0f, 15.0f, true, 1.0f},
        {30.0f, 15.0f, false, 0.0f}, {15.0f, 30.0f, false, 0.0f}, {9.0f, 15.0f, false, 0.0f},
        {20.0f, 20.0f, true, 10.0f}, {95.0f, 15.0f, true, 10.0f}, {110.0f, 15.0f, false, 0.0f},
    };

    for (const auto& c : cases)
    {
        const auto kind = classifyWallPixel (layout, c.x, c.y);
        EXPECT_EQ (kind.steel, c.steel) << c.x << ", " << c.y;
        if (c.steel)
        {
            EXPECT_FLOAT_EQ (kind.edgeDistance, c.edgeDistance) << c.x << ", " << c.y;
        }
    }
}

TEST (WallTexture, NameplateEdgeDistanceWinsOverAPanelBeneath)
{
    WallLayout layout = twoPanels();
    layout.nameplate = {12.0f, 12.0f, 6.0f, 6.0f};
    // The nameplate, spanning 12 to 18, gives 3 at (15, 15). The panel beneath would give 5, yet
    // the nameplate's value is used.
    const auto kind = classifyWallPixel (layout, 15.0f, 15.0f);
    EXPECT_TRUE (kind.steel);
    EXPECT_FLOAT_EQ (kind.edgeDistance, 3.0f);
}

TEST (WallTexture, ShadowsDarkenOnlyTheWall)
{
    const auto layout = twoPanels();

    // Below and right of the first panel, in its shadow (13, 14, 20, 20), on the wall.
    const auto shadowed = classifyWallPixel (layout, 31.0f, 31.0f);
    EXPECT_FALSE (shadowed.steel);
    EXPECT_TRUE (shadowed.shadowed);
    // y = 35 lies past the shadow's bottom at 14 + 20 = 34.
    EXPECT_FALSE (classifyWallPixel (layout, 31.0f, 35.0f).shadowed);

    // Inside the second panel where the first one's shadow reaches it: plain steel.
    WallLayout secondAlone = layout;
    secondAlone.panels.erase (secondAlone.panels.begin());
    const auto inPanel = renderWallTexture (layout);
    const auto withoutShadow = renderWallTexture (secondAlone);
    // (32, 20) is inside the second panel and also inside the first panel's shadow, which spans x
    // 13 to 33. The pixel is the same with or without that shadow, while the wall pixel at (31,
    // 31) darkens.
    EXPECT_EQ (inPanel.getPixelAt (32, 20), withoutShadow.getPixelAt (32, 20));
    EXPECT_NE (inPanel.getPixelAt (31, 31), withoutShadow.getPixelAt (31, 31));

    // The walk stops at the panel that holds a pixel: a later panel's shadow does not reach it.
    WallLayout overlapping = layout;
    // The appended panel's shadow spans 8 to 18 by 9 to 19, which covers (12, 12). The earlier
    // panel already holds that point, so the shadow does not apply.
    overlapping.panels.push_back ({5.0f, 5.0f, 10.0f, 10.0f});
    const auto held = classifyWallPixel (overlapping, 12.0f, 12.0f);
    EXPECT_TRUE (held.steel);
    EXPECT_FALSE (held.shadowed);
}

TEST (WallTexture, ShadowAndKeyboardFrameMultiplyOnTheWall)
{
    const auto layout = twoPanels();
    // The default-constructed kind serves as the open wall; the second differs only in being
    // shadowed.
    WallPixelKind plain, shadowed;
    shadowed.shadowed = true;

    for (float x : {3.0f, 47.0f, 90.0f})
    {
        const auto open = surfaceColour (layout, plain, x, 5.0f);
        const auto dark = surfaceColour (layout, shadowed, x, 5.0f);
        // y = 5 is above the keyboard frame, so only the shadow factor of 0.45 applies.
        EXPECT_EQ (dark.red, open.red * 0.45f);

        const auto framed = surfaceColour (layout, plain, x, 65.0f);
        const auto both = surfaceColour (layout, shadowed, x, 65.0f);
        WallLayout noFrame = layout;
        // An empty rectangle removes the frame and gives the bare colour at y = 65. The frame
        // factor is 0.35, and with both shadow and frame the factors multiply.
        noFrame.keyboardFrame = {};
        const auto bare = surfaceColour (noFrame, plain, x, 65.0f);
        EXPECT_EQ (framed.green, bare.green * 0.35f);
        EXPECT_EQ (both.blue, bare.blue * 0.45f * 0.35f);
    }
}

TEST (WallTexture, EdgeWearFadesOverFourteenPixels)
{
    const auto layout = twoPanels();
    int differs = 0;

    for (float y = 0.0f; y < 60.0f; y += 3.0f)
        for (float x = 0.0f; x < 60.0f; x += 1.0f)
        {
            // The kinds are set directly, so wear is tested independently of the layout. Equal
            // colours at 14 and 40 show that the wear has ended by 14 pixels.
            WallPixelKind edge{true, false, 0.0f}, fourteen{true, false, 14.0f}, deep{true, false, 40.0f};
            const auto atEdge = surfaceColour (layout, edge, x, y);
            ASSERT_TRUE (sameRgb (surfaceColour (layout, fourteen, x, y), surfaceColour (layout, deep, x, y)));
            differs += sameRgb (atEdge, surfaceColour (layout, deep, x, y)) ? 0 : 1;
        }

    // Of the 1200 samples, more than 100 must show wear at the edge itself.
    EXPECT_GT (differs, 100);
}

TEST (WallTexture, RendersOpaqueRgbRepeatablyAndNothingForNoSize)
{
    const auto layout = twoPanels();
    const auto texture = renderWallTexture (layout);
    ASSERT_TRUE (texture.isValid());
    EXPECT_EQ (texture.getFormat(), juce::Image::RGB);
    EXPECT_EQ (texture.getWidth(), 120);
    EXPECT_EQ (texture.getHeight(), 80);
    EXPECT_TRUE (morvane_test::identicalPixels (texture, renderWallTexture (layout)));

    WallLayout empty = layout;
    empty.width = 0;
    // A zero width or a negative height gives a null image rather than an empty one.
    EXPECT_FALSE (renderWallTexture (empty).isValid());
    empty.width = 120;
    empty.height = -4;
    EXPECT_FALSE (renderWallTexture (empty).isValid());
}

// The texture is rendered a row at a time with the noise and panels worked out per row, on several
// threads; each pixel must still be exactly the one worked out on its own. A strip as wide as the
// editor, with panels that overlap, cast shadows on each other, touch the edges and sit under the
// nameplate, and a keyboard frame across the bottom.
TEST (WallTexture, RowsRenderedTogetherEqualEachPixelOnItsOwn)
{
    WallLayout strip;
    strip.width = 1120;
    strip.height = 150;
    // The second panel overlaps the first by 3 pixels and the fourth sits inside the third. The
    // fifth touches the right and bottom borders, and the last has fractional edges.
    strip.panels = {{0.0f, 0.0f, 200.0f, 60.0f},   {197.0f, 30.0f, 300.0f, 90.0f},  {500.0f, 10.0f, 100.0f, 100.0f},
                    {520.0f, 20.0f, 40.0f, 40.0f}, {900.0f, 100.0f, 220.0f, 50.0f}, {650.5f, 12.25f, 99.5f, 77.75f}};
    strip.nameplate = {540.0f, 40.0f, 200.0f, 60.0f};
    // The frame runs below the image's height of 150, so clipping at the bottom is exercised.
    strip.keyboardFrame = {10.0f, 128.0f, 1100.0f, 30.0f};

    // A starter that always throws forces every band onto the calling thread.
    const auto oneThread = [] (std::function<void()>) -> std::thread
    { throw std::system_error (std::make_error_code (std::errc::resource_unavailable_try_again)); };

    for (const auto& texture : {renderWallTexture (strip), renderWallTexture (strip, oneThread)})
    {
        ASSERT_TRUE (texture.isValid());
        int differing = 0;
        for (int y = 0; y < strip.height; ++y)
            for (int x = 0; x < strip.width; ++x)
                differing += texture.getPixelAt (x, y) == wallPixel (strip, x, y) ? 0 : 1;
        EXPECT_EQ (differing, 0);
    }
}
