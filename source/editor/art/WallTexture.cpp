#include "editor/art/WallTexture.h"

#include "editor/Palette.h"

#include <algorithm>

namespace morvane
{
namespace
{
    bool holds (const juce::Rectangle<float>& r, float x, float y)
    {
        return r.getX() <= x && x < r.getX() + r.getWidth() && r.getY() <= y && y < r.getY() + r.getHeight();
    }

    float edgeDistanceIn (const juce::Rectangle<float>& r, float x, float y)
    {
        return std::min ({x - r.getX(), r.getX() + r.getWidth() - x, y - r.getY(), r.getY() + r.getHeight() - y});
    }

    ArtRgb scaled (ArtRgb c, float factor) { return {c.red * factor, c.green * factor, c.blue * factor}; }

    ArtRgb towards (ArtRgb from, ArtRgb to, float t)
    {
        return {from.red + (to.red - from.red) * t, from.green + (to.green - from.green) * t,
                from.blue + (to.blue - from.blue) * t};
    }

    ArtRgb steelColour (float x, float y, float edgeDistance)
    {
        const float s = fractalNoise (x / 30.0f, y / 30.0f, 211, 3);
        const ArtRgb steel{30.0f / 255.0f + 21.0f / 255.0f * s, 26.0f / 255.0f + 18.0f / 255.0f * s,
                           23.0f / 255.0f + 16.0f / 255.0f * s};

        // Rust creeps in from the panel's edges, and sits in patches anywhere on it.
        const float wear = smoothstep (0.35f, 0.6f, valueNoise (x / 6.0f, y / 6.0f, 17)) *
                           (1.0f - std::clamp (edgeDistance / 14.0f, 0.0f, 1.0f));
        const float patch = smoothstep (0.6f, 0.75f, fractalNoise (x / 55.0f, y / 55.0f, 404, 3)) * 0.7f;
        const float k = std::clamp (wear + patch, 0.0f, 1.0f);

        return scaled (towards (steel, rustColour (x, y, 0.15f, 1337), k), 0.9f);
    }

    // Terms of the finishing pass that depend on the row alone.
    struct RowTerms
    {
        float drip;      // y / 240
        float stain;     // y / 120
        float light;     // y / 260
        float dripDepth; // darker towards the bottom
        float dySquared;
    };

    RowTerms rowTerms (float y, float height)
    {
        const float dy = (y / height - 0.5f) * 2.0f;
        return {y / 240.0f, y / 120.0f, y / 260.0f, (y * 0.5f) / height + 0.25f, dy * dy};
    }

    ArtRgb finish (ArtRgb c, int xi, int yi, float width, const RowTerms& row)
    {
        const auto x = static_cast<float> (xi);

        const float streak = smoothstep (0.58f, 0.78f, fractalNoise (x / 9.0f, row.drip, 909, 3));
        c = scaled (c, 1.0f - streak * row.dripDepth * 0.6f);

        constexpr ArtRgb blood{static_cast<float> ((palette::argb::blood >> 16) & 0xffu) / 255.0f,
                               static_cast<float> ((palette::argb::blood >> 8) & 0xffu) / 255.0f,
                               static_cast<float> (palette::argb::blood & 0xffu) / 255.0f};
        const float stain = smoothstep (0.66f, 0.82f, fractalNoise (x / 5.0f, row.stain, 31337, 2)) * 0.35f;
        c = towards (c, blood, stain);

        if (latticeValue (xi, yi, 5) > 0.988f)
            c = scaled (c, 0.45f);

        const float dx = (x / width - 0.5f) * 2.0f;
        const float vignette = std::min ((row.dySquared + dx * dx) * 0.6f, 1.0f) * 0.45f;
        const float light = fractalNoise (x / 260.0f, row.light, 77, 2) * 0.28f + 0.72f;
        return scaled (c, (1.0f - vignette) * light);
    }
} // namespace

WallPixelKind classifyWallPixel (const WallLayout& layout, float x, float y)
{
    WallPixelKind kind;

    for (const auto& panel : layout.panels)
    {
        if (holds (panel, x, y))
        {
            kind.steel = true;
            kind.edgeDistance = edgeDistanceIn (panel, x, y);
            break;
        }

        if (holds (panel.translated (3.0f, 4.0f), x, y))
            kind.shadowed = true;
    }

    if (holds (layout.nameplate, x, y))
    {
        kind.steel = true;
        kind.edgeDistance = edgeDistanceIn (layout.nameplate, x, y);
    }

    return kind;
}

ArtRgb surfaceColour (const WallLayout& layout, const WallPixelKind& kind, float x, float y)
{
    if (kind.steel)
        return steelColour (x, y, kind.edgeDistance);

    ArtRgb c = rustColour (x, y, 0.08f, 42);

    if (kind.shadowed)
        c = scaled (c, 0.45f);

    if (holds (layout.keyboardFrame, x, y))
        c = scaled (c, 0.35f);

    return c;
}

juce::Image renderWallTexture (const WallLayout& layout, ThreadStarter start)
{
    if (layout.width <= 0 || layout.height <= 0)
        return {};

    juce::Image texture (juce::Image::RGB, layout.width, layout.height, false, juce::NativeImageType());
    const juce::Image::BitmapData pixels (texture, juce::Image::BitmapData::writeOnly);
    const auto width = static_cast<float> (layout.width);
    const auto height = static_cast<float> (layout.height);

    // Every pixel depends only on its own coordinates, so rows can be shared out between threads
    // without changing a single value; the caller still gets the finished image back synchronously.
    const int bands = renderBandCount();
    const auto renderRows = [&] (int firstRow, int rowStep)
    {
        for (int yi = firstRow; yi < layout.height; yi += rowStep)
        {
            const auto y = static_cast<float> (yi);
            const auto row = rowTerms (y, height);

            for (int xi = 0; xi < layout.width; ++xi)
            {
                const auto x = static_cast<float> (xi);
                const auto c =
                    finish (surfaceColour (layout, classifyWallPixel (layout, x, y), x, y), xi, yi, width, row);
                pixels.setPixelColour (xi, yi,
                                       juce::Colour::fromFloatRGBA (std::clamp (c.red, 0.0f, 1.0f),
                                                                    std::clamp (c.green, 0.0f, 1.0f),
                                                                    std::clamp (c.blue, 0.0f, 1.0f), 1.0f));
            }
        }
    };

    runInBands (
        bands, [&] (int band) { renderRows (band, bands); }, start);
    return texture;
}
} // namespace morvane
