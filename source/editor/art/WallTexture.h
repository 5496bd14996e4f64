#pragma once

#include "editor/art/ArtNoise.h"
#include "editor/art/RenderBands.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The per-pixel backdrop of the editor at its own resolution: rusted wall,
// steel under every panel and the nameplate, drips, stains, specks and a
// vignette. Everything drawn on top (frames, type, badges) is vector art.
namespace morvane
{
struct WallLayout
{
    int width = 0;
    int height = 0;
    std::vector<juce::Rectangle<float>> panels; // in the editor's section order
    juce::Rectangle<float> nameplate;
    juce::Rectangle<float> keyboardFrame;
};

struct WallPixelKind
{
    bool steel = false;        // inside a panel or the nameplate
    bool shadowed = false;     // wall under the drop shadow of a panel before the first one holding the pixel
    float edgeDistance = 0.0f; // steel only: distance to the nearest edge of its panel
};

// A rectangle holds x when rx <= x < rx + rw, so right and bottom edges are outside.
WallPixelKind classifyWallPixel (const WallLayout& layout, float x, float y);

// The colour of the wall or steel before the drips, stains, specks and vignette.
ArtRgb surfaceColour (const WallLayout& layout, const WallPixelKind& kind, float x, float y);

// The texture's pixel at (x, y), worked out on its own: renderWallTexture gives the same colours
// for far less work.
juce::Colour wallPixel (const WallLayout& layout, int x, int y);

// An opaque RGB image of width x height, or a null image when either is not positive. The rows are
// shared out between threads started through start (see runInBands).
juce::Image renderWallTexture (const WallLayout& layout, ThreadStarter start = startThread);
} // namespace morvane
