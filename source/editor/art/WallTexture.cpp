/*
 * Paints the wall background. Each pixel is classified as steel (a panel or the nameplate),
 * shadowed wall or plain wall, and given a surface colour from noise and rust. It is then darkened
 * by drips, tinted by blood, specked, scaled by light and a vignette, and made opaque. wallPixel
 * computes one pixel from the noise functions directly. renderWallTexture gives the same colours
 * for a whole image: per-band GridNoise copies walk its rows, with the panels narrowed to each
 * row.
 */
#include "editor/art/WallTexture.h"

#include "editor/Palette.h"
#include "editor/art/ArtLattice.h"
#include "editor/art/GridNoise.h"

#include <algorithm>

namespace morvane
{
namespace
{
    // Half-open: a rectangle at x 10 with width 5 holds 10 up to but not including 15, so two
    // rectangles meeting at an edge never both hold it.
    bool holds (const juce::Rectangle<float>& r, float x, float y)
    {
        return r.getX() <= x && x < r.getX() + r.getWidth() && r.getY() <= y && y < r.getY() + r.getHeight();
    }

    // The distance to the nearest side, positive inside.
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

    // The noise layers of the texture, each fractalNoise (x / xDivisor, y / yDivisor, seed, octaves);
    // the wear is plain valueNoise.
    struct Layer
    {
        float xDivisor, yDivisor;
        int seed, octaves;
    };
    constexpr Layer steelTone{30.0f, 30.0f, 211, 3};
    constexpr Layer steelWear{6.0f, 6.0f, 17, 1};
    constexpr Layer steelPatch{55.0f, 55.0f, 404, 3};
    // The y divisor is 240 / 9 ≈ 27 times the x divisor, so features change far more slowly down
    // than across, which stretches them into vertical streaks; bloodStain is stretched the same
    // way.
    constexpr Layer dripStreak{9.0f, 240.0f, 909, 3};
    constexpr Layer bloodStain{5.0f, 120.0f, 31337, 2};
    constexpr Layer lightFall{260.0f, 260.0f, 77, 2};
    constexpr int speckSeed = 5;
    constexpr int steelRustSeed = 1337;
    constexpr int wallRustSeed = 42;
    constexpr float steelRustAmount = 0.15f;
    constexpr float wallRustAmount = 0.08f;

    float layerAt (const Layer& layer, float x, float y)
    {
        return fractalNoise (x / layer.xDivisor, y / layer.yDivisor, layer.seed, layer.octaves);
    }

    struct SteelNoise
    {
        float tone, wear, patch;
        RustNoise rust;
    };

    ArtRgb steelColour (const SteelNoise& noise, float edgeDistance)
    {
        // Base steel brightens with tone: s = 0 gives (30, 26, 23) / 255, and each unit of s adds
        // (21, 18, 16) / 255.
        const float s = noise.tone;
        const ArtRgb steel{30.0f / 255.0f + 21.0f / 255.0f * s, 26.0f / 255.0f + 18.0f / 255.0f * s,
                           23.0f / 255.0f + 16.0f / 255.0f * s};

        // Rust creeps in from the panel's edges, and sits in patches anywhere on it.
        const float wear =
            smoothstep (0.35f, 0.6f, noise.wear) * (1.0f - std::clamp (edgeDistance / 14.0f, 0.0f, 1.0f));
        // At an edge distance of 7 the edge factor is 0.5, so fully worn noise adds 0.5. A full
        // patch adds 0.7, and k caps the sum at 1.
        const float patch = smoothstep (0.6f, 0.75f, noise.patch) * 0.7f;
        const float k = std::clamp (wear + patch, 0.0f, 1.0f);

        return scaled (towards (steel, rustFrom (noise.rust, steelRustAmount), k), 0.9f);
    }

    ArtRgb wallColour (const RustNoise& rust, bool shadowed, bool framed)
    {
        ArtRgb c = rustFrom (rust, wallRustAmount);

        // The darkenings multiply: wall that is shadowed and framed keeps 0.45 × 0.35 ≈ 0.16 of
        // its colour.
        if (shadowed)
            c = scaled (c, 0.45f);

        if (framed)
            c = scaled (c, 0.35f);

        return c;
    }

    // Terms of the finishing pass that depend on the row alone.
    struct RowTerms
    {
        float dripDepth; // darker towards the bottom
        float dySquared;
    };

    // dripDepth runs from 0.25 at the top to 0.75 at y = height. dy runs from -1 to 1, so at y =
    // height / 4 this gives dripDepth 0.375 and dySquared 0.25.
    RowTerms rowTerms (float y, float height)
    {
        const float dy = (y / height - 0.5f) * 2.0f;
        return {(y * 0.5f) / height + 0.25f, dy * dy};
    }

    struct FinishNoise
    {
        float streak, stain, speck, light;
    };

    ArtRgb finish (ArtRgb c, const FinishNoise& noise, float x, float width, const RowTerms& row)
    {
        const float streak = smoothstep (0.58f, 0.78f, noise.streak);
        // A full streak at the bottom scales by 1 − 0.6 × 0.75 = 0.55; at the top, by 0.85.
        c = scaled (c, 1.0f - streak * row.dripDepth * 0.6f);

        // Takes the packed palette colour's bytes: red from bits 16 to 23, green from 8 to 15,
        // blue from 0 to 7.
        constexpr ArtRgb blood{static_cast<float> ((palette::argb::blood >> 16) & 0xffu) / 255.0f,
                               static_cast<float> ((palette::argb::blood >> 8) & 0xffu) / 255.0f,
                               static_cast<float> (palette::argb::blood & 0xffu) / 255.0f};
        const float stain = smoothstep (0.66f, 0.82f, noise.stain) * 0.35f;
        c = towards (c, blood, stain);

        if (noise.speck > 0.988f)
            c = scaled (c, 0.45f);

        const float dx = (x / width - 0.5f) * 2.0f;
        // None at the centre. At a corner, dx² + dy² = 2 becomes 1.2 after the 0.6 and is capped
        // at 1, so at most 45 % darker. At dx 0.5, mid-height, it is 0.0675.
        const float vignette = std::min ((row.dySquared + dx * dx) * 0.6f, 1.0f) * 0.45f;
        const float light = noise.light * 0.28f + 0.72f;
        return scaled (c, (1.0f - vignette) * light);
    }

    juce::Colour opaque (ArtRgb c)
    {
        return juce::Colour::fromFloatRGBA (std::clamp (c.red, 0.0f, 1.0f), std::clamp (c.green, 0.0f, 1.0f),
                                            std::clamp (c.blue, 0.0f, 1.0f), 1.0f);
    }

    // A pixel's place on the wall, given the panels that reach its row (in their order) and the nameplate.
    WallPixelKind classify (const std::vector<juce::Rectangle<float>>& panels,
                            const juce::Rectangle<float>& nameplate,
                            float x,
                            float y)
    {
        // Panels are tried in order, and the first that holds the point ends the search. A shadow,
        // the panel moved by (3, 4), counts only from panels before that one. The nameplate,
        // tested last, overrides with its own edge distance.
        WallPixelKind kind;

        for (const auto& panel : panels)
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

        if (holds (nameplate, x, y))
        {
            kind.steel = true;
            kind.edgeDistance = edgeDistanceIn (nameplate, x, y);
        }

        return kind;
    }

    // The vertical half of holds: a rectangle failing it holds no point on the row.
    bool holdsRow (const juce::Rectangle<float>& r, float y) { return r.getY() <= y && y < r.getY() + r.getHeight(); }

    // Every noise layer of the texture along one row at a time.
    struct WallRows
    {
        // The four rust layers as grids; grain is read single-octave through valueAt.
        struct Rust
        {
            static GridNoise grid (int width, const RustLayer& layer, int seed)
            {
                return {width, layer.divisor, layer.divisor, lattice::offsetSeed (seed, layer.seedOffset),
                        layer.octaves};
            }

            Rust (int width, int seed) :
                mottle (grid (width, rustMottle, seed)), grain (grid (width, rustGrain, seed)),
                patches (grid (width, rustPatches, seed)), mix (grid (width, rustMix, seed))
            {
            }

            void setRow (int y)
            {
                for (auto* layer : {&mottle, &grain, &patches, &mix})
                    layer->setRow (y);
            }

            RustNoise at (int x) const { return {mottle.at (x), grain.valueAt (x), patches.at (x), mix.at (x)}; }

            GridNoise mottle, grain, patches, mix;
        };

        static GridNoise grid (int width, const Layer& layer)
        {
            return {width, layer.xDivisor, layer.yDivisor, layer.seed, layer.octaves};
        }

        // Built once per render; its column tables are then shared by every copy.
        explicit WallRows (int width) :
            tone (grid (width, steelTone)), wear (grid (width, steelWear)), patch (grid (width, steelPatch)),
            streak (grid (width, dripStreak)), stain (grid (width, bloodStain)), light (grid (width, lightFall)),
            steelRust (width, steelRustSeed), wallRust (width, wallRustSeed)
        {
        }

        void setRow (int y)
        {
            for (auto* layer : {&tone, &wear, &patch, &streak, &stain, &light})
                layer->setRow (y);
            steelRust.setRow (y);
            wallRust.setRow (y);
        }

        GridNoise tone, wear, patch, streak, stain, light;
        Rust steelRust, wallRust;
    };
} // namespace

// renderWallTexture passes only the panels reaching the row. This gives the same result, since a
// dropped panel neither holds the point nor shadows it.
WallPixelKind classifyWallPixel (const WallLayout& layout, float x, float y)
{
    return classify (layout.panels, layout.nameplate, x, y);
}

// Wear is single-octave valueNoise, matching the valueAt read in renderWallTexture. The keyboard
// frame only affects non-steel pixels.
ArtRgb surfaceColour (const WallLayout& layout, const WallPixelKind& kind, float x, float y)
{
    if (kind.steel)
        return steelColour ({layerAt (steelTone, x, y),
                             valueNoise (x / steelWear.xDivisor, y / steelWear.yDivisor, steelWear.seed),
                             layerAt (steelPatch, x, y), rustNoise (x, y, steelRustSeed)},
                            kind.edgeDistance);

    return wallColour (rustNoise (x, y, wallRustSeed), kind.shadowed, holds (layout.keyboardFrame, x, y));
}

juce::Colour wallPixel (const WallLayout& layout, int xi, int yi)
{
    const auto x = static_cast<float> (xi);
    const auto y = static_cast<float> (yi);
    const FinishNoise noise{layerAt (dripStreak, x, y), layerAt (bloodStain, x, y), latticeValue (xi, yi, speckSeed),
                            layerAt (lightFall, x, y)};
    return opaque (finish (surfaceColour (layout, classifyWallPixel (layout, x, y), x, y), noise, x,
                           static_cast<float> (layout.width), rowTerms (y, static_cast<float> (layout.height))));
}

juce::Image renderWallTexture (const WallLayout& layout, ThreadStarter start)
{
    if (layout.width <= 0 || layout.height <= 0)
        return {};

    // Left uncleared because the bands together write every row and column.
    auto texture = unclearedImage (juce::Image::RGB, layout.width, layout.height);
    const juce::Image::BitmapData pixels (texture, juce::Image::BitmapData::writeOnly);
    const auto width = static_cast<float> (layout.width);
    const auto height = static_cast<float> (layout.height);

    // The same colours as wallPixel, with the noise taken a row at a time and the panels narrowed to
    // those that reach the row. Every pixel depends only on its own coordinates, so rows can be
    // shared out between threads without changing a single value; the caller still gets the
    // finished image back synchronously.
    const int bands = renderBandCount();
    const WallRows columns (layout.width);
    const auto renderRows = [&] (int firstRow, int rowStep)
    {
        // Each band has its own row buffers over the shared tables, so one band's setRow never
        // touches another's.
        WallRows noise = columns;
        std::vector<juce::Rectangle<float>> rowPanels;

        // Band b of n takes rows b, b + n, and so on; with 4 bands, band 1 renders rows 1, 5, 9.
        // steelTone's first octave spans 30 rows per lattice cell, so such steps mostly stay in
        // the loaded cell.
        for (int yi = firstRow; yi < layout.height; yi += rowStep)
        {
            const auto y = static_cast<float> (yi);
            const auto row = rowTerms (y, height);
            noise.setRow (yi);

            // Narrowed in layout order, which classify's first-match loop needs in order to agree
            // with the full list. Panels whose shadow alone reaches the row are kept too.
            rowPanels.clear();
            for (const auto& panel : layout.panels)
                if (holdsRow (panel, y) || holdsRow (panel.translated (3.0f, 4.0f), y))
                    rowPanels.push_back (panel);
            // Rows outside the frame skip its per-pixel test.
            const bool framedRow = holdsRow (layout.keyboardFrame, y);

            for (int xi = 0; xi < layout.width; ++xi)
            {
                const auto x = static_cast<float> (xi);
                const auto kind = classify (rowPanels, layout.nameplate, x, y);
                const auto surface = kind.steel ? steelColour ({noise.tone.at (xi), noise.wear.valueAt (xi),
                                                                noise.patch.at (xi), noise.steelRust.at (xi)},
                                                               kind.edgeDistance)
                                                : wallColour (noise.wallRust.at (xi), kind.shadowed,
                                                              framedRow && holds (layout.keyboardFrame, x, y));
                const FinishNoise finishing{noise.streak.at (xi), noise.stain.at (xi), latticeValue (xi, yi, speckSeed),
                                            noise.light.at (xi)};
                // Each pixel is written only by the band that owns its row.
                pixels.setPixelColour (xi, yi, opaque (finish (surface, finishing, x, width, row)));
            }
        }
    };

    runInBands (
        bands, [&] (int band) { renderRows (band, bands); }, start);
    return texture;
}
} // namespace morvane
