/*
 * Draws the riveted-metal pieces of the art with juce::Graphics: rivets, panel frames and two
 * round badges. Each piece first narrows the clip to its own box, through ScopedClip or matched
 * saveState and restoreState calls, so fills work on small regions. beginBadge pushes two states
 * and endBadge pops both. Rivets read one float from the caller's Random for their drip, so the
 * order of calls fixes the picture. Both badges share beginBadge, which paints the bolted disc and
 * leaves the clip on the disc's inner face for each badge's own motif.
 */
#include "editor/art/ArtDrawing.h"

#include "editor/Palette.h"

#include <algorithm>
#include <cmath>

namespace morvane
{
namespace
{
    void drawBadgeDisc (juce::Graphics& g, juce::Rectangle<float> r, float cx, float cy, float radius)
    {
        // The shadow is the disc moved 1.5 right and 2.5 down, which is why beginBadge clips 4
        // pixels beyond the box.
        g.setColour (juce::Colour (0x99000000));
        g.fillEllipse (r.getX() + 1.5f, r.getY() + 2.5f, r.getWidth(), r.getHeight());

        // A radial gradient (last argument true) centred up and left of the middle, so the disc
        // reads as lit from the top left.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff6a5a4c), cx - 0.6f * radius, cy - 0.8f * radius,
                                                 juce::Colour (0xff1a1410), cx + radius, cy + radius, true));
        g.fillEllipse (r);

        g.setColour (palette::rust.withAlpha (static_cast<juce::uint8> (0x8c)));
        g.drawEllipse (r.reduced (1.0f), 1.6f);

        for (int k = 0; k < 8; ++k)
        {
            // 0.125 * 6.2831855 is an eighth of a turn, so k = 0..7 spaces the bolts 45 degrees
            // apart, starting 0.39 rad from the x axis. Subtracting 1.8, half the 3.6 bolt size,
            // centres each bolt on a ring at 0.88 of the radius.
            const float angle = static_cast<float> (k) * 0.125f * 6.2831855f + 0.39f;
            const float bx = cx + std::cos (angle) * radius * 0.88f - 1.8f;
            const float by = cy + std::sin (angle) * radius * 0.88f - 1.8f;
            g.setColour (juce::Colour (0xff8a7a68));
            g.fillEllipse (bx, by, 3.6f, 3.6f);
            g.setColour (juce::Colour (0x80000000));
            g.drawEllipse (bx, by, 3.6f, 3.6f, 0.6f);
        }
    }

    // Saves the graphics state and clips to the inner disc; the caller restores it.
    juce::Rectangle<float> clipToInnerDisc (juce::Graphics& g, juce::Rectangle<float> r, float radius)
    {
        // The face is the box shrunk by a fifth of the radius on each side; a 40-wide badge
        // (radius 20) gives a 32-wide face.
        const auto inner = r.reduced (0.2f * radius);
        g.saveState();
        juce::Path disc;
        disc.addEllipse (inner);
        g.reduceClipRegion (disc);
        return inner;
    }

    // Builds a lens from `from` to `to` out of two quadratic curves whose control points sit
    // halfWidth either side of middle along (uy, ux). Callers pass ux as (from.x - to.x) / length
    // and uy as (to.y - from.y) / length. That makes (uy, ux) perpendicular to the blade, whose
    // direction is (-ux, uy).
    juce::Path clawBlade (
        juce::Point<float> from, juce::Point<float> to, juce::Point<float> middle, float ux, float uy, float halfWidth)
    {
        juce::Path blade;
        blade.startNewSubPath (from);
        blade.quadraticTo (middle.x + halfWidth * uy, middle.y + halfWidth * ux, to.x, to.y);
        blade.quadraticTo (middle.x - halfWidth * uy, middle.y - halfWidth * ux, from.x, from.y);
        blade.closeSubPath();
        return blade;
    }
} // namespace

ScopedClip::ScopedClip (juce::Graphics& g, juce::Rectangle<float> area) : graphics (g)
{
    graphics.saveState();
    // getSmallestIntegerContainer rounds outwards, so pixels the shape only partly covers stay
    // inside the clip.
    graphics.reduceClipRegion (area.getSmallestIntegerContainer());
}

// Restores exactly the state the constructor saved, so clips nest as scopes nest.
ScopedClip::~ScopedClip() { graphics.restoreState(); }

void drawRivet (juce::Graphics& g, juce::Random& random, float cx, float cy, float radius)
{
    const float diameter = 2.0f * radius;

    {
        // The head and its shadow, 1 right and 1.5 below.
        const ScopedClip clip (g,
                               juce::Rectangle<float> (cx - radius, cy - radius, diameter, diameter).expanded (3.0f));

        g.setColour (juce::Colour (0x99000000));
        g.fillEllipse (cx - radius + 1.0f, cy - radius + 1.5f, diameter, diameter);

        // The same top-left lit radial gradient as the badge discs, with its centre nearer the
        // middle (0.4 and 0.5 of the radius).
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff8a7a68), cx - 0.4f * radius, cy - 0.5f * radius,
                                                 juce::Colour (0xff2a201a), cx + radius, cy + radius, true));
        g.fillEllipse (cx - radius, cy - radius, diameter, diameter);

        g.setColour (palette::rust.withAlpha (static_cast<juce::uint8> (0x8c)));
        g.drawEllipse (cx - radius, cy - radius, diameter, diameter, 1.2f);
    }

    // Outside the clip: the drip's colour stays set for the caller, whose next images are drawn at its
    // opacity (the panels' captions).
    const float u = random.nextFloat();
    g.setColour (palette::blood.withAlpha (static_cast<juce::uint8> (0x59)));
    // The drip hangs from the head's bottom edge, 1.6 wide and between 3 and 12 long; for example,
    // u = 0.5 gives 7.5.
    g.fillRect (cx - 0.8f, cy + radius, 1.6f, 3.0f + 9.0f * u);
}

void drawPanelFrame (juce::Graphics& g, juce::Random& random, juce::Rectangle<float> r, bool accented)
{
    const float x = r.getX();
    const float y = r.getY();
    const float w = r.getWidth();
    const float h = r.getHeight();

    {
        // Only the highlight, one pixel inside the top edge, is clipped here; the outline below is
        // drawn under the caller's clip.
        const ScopedClip clip (g, r.expanded (2.0f));
        g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x12)));
        g.drawLine (x + 2.0f, y + 1.0f, x + w - 2.0f, y + 1.0f, 1.0f);
    }

    g.setColour (juce::Colour (0x8c000000));
    g.drawRect (r, 1.0f);

    if (accented)
    {
        g.setColour (palette::accent.withAlpha (static_cast<juce::uint8> (0x80)));
        g.drawRect (r.reduced (2.0f), 1.5f);
    }

    // Rivets sit 6 in from each corner. The order top-left, top-right, bottom-left, bottom-right
    // decides which random value each drip gets.
    drawRivet (g, random, x + 6.0f, y + 6.0f, 3.0f);
    drawRivet (g, random, x + w - 6.0f, y + 6.0f, 3.0f);
    drawRivet (g, random, x + 6.0f, y + h - 6.0f, 3.0f);
    drawRivet (g, random, x + w - 6.0f, y + h - 6.0f, 3.0f);
}

// A badge draws within its box and its shadow, 2.5 below and right. Clipped to that first, every fill and
// shadow inside works on a region of the badge's size, not of the whole background: the same pixels,
// a fraction of the time.
namespace
{
    // What both badges share: the clip to the badge's own box, the metal disc, and the clip to the disc's
    // inner face, whose rectangle is returned. endBadge undoes both clips.
    struct BadgeFace
    {
        float cx, cy, radius;
        juce::Rectangle<float> inner;
    };

    BadgeFace beginBadge (juce::Graphics& g, juce::Rectangle<float> r)
    {
        g.saveState();
        // The 4-pixel margin holds the disc's shadow offset; this is the first of the two states
        // endBadge restores.
        g.reduceClipRegion (r.expanded (4.0f).getSmallestIntegerContainer());
        const float cx = r.getCentreX();
        const float cy = r.getCentreY();
        // The radius comes from the shorter side, while the disc itself is still drawn as the
        // ellipse filling r.
        const float radius = std::min (r.getWidth(), r.getHeight()) / 2.0f;
        drawBadgeDisc (g, r, cx, cy, radius);
        // clipToInnerDisc pushes the second saved state.
        return {cx, cy, radius, clipToInnerDisc (g, r, radius)};
    }

    void endBadge (juce::Graphics& g)
    {
        // The first restore undoes the inner-disc clip and the second undoes the badge-box clip.
        g.restoreState();
        g.restoreState();
    }
} // namespace

void drawLogoBadge (juce::Graphics& g, juce::Rectangle<float> r)
{
    const auto [cx, cy, radius, inner] = beginBadge (g, r);
    const float ix = inner.getX();
    const float iy = inner.getY();
    const float iw = inner.getWidth();
    const float ih = inner.getHeight();

    g.setGradientFill (
        juce::ColourGradient (juce::Colour (0xff3a0e08), cx, iy, juce::Colour (0xff0a0605), cx, iy + ih, false));
    g.fillEllipse (inner);

    for (int k = 0; k < 3; ++k)
    {
        const auto kf = static_cast<float> (k);
        // For k = 0, 1, 2 the slashes start near the top at 0.5, 0.7 and 0.9 of the width and end
        // near the bottom at 0.1, 0.3 and 0.5. Each runs down and to the left, and each later one
        // is 0.03 shorter at both ends.
        const juce::Point<float> from (ix + (0.7f + 0.2f * (kf - 1.0f)) * iw, iy + (0.12f + 0.03f * kf) * ih);
        const juce::Point<float> to (ix + (0.3f + 0.2f * (kf - 1.0f)) * iw, iy + (0.88f - 0.03f * kf) * ih);

        const float t = 0.045f * iw;
        // The control point sits 0.05 of the width right of the midpoint, which bows each blade.
        const juce::Point<float> middle ((from.x + to.x) / 2.0f + 0.05f * iw, (from.y + to.y) / 2.0f);
        const float length = std::hypot (from.x - to.x, from.y - to.y);
        const float ux = (from.x - to.x) / length;
        const float uy = (to.y - from.y) / length;

        // The glow is a DropShadow with no offset and a radius of 0.07 of the width around a blade
        // 2t wide each side. A darker core of 0.8t is then filled inside it, leaving an accent rim
        // around a dark groove.
        const auto blade = clawBlade (from, to, middle, ux, uy, 2.0f * t);
        juce::DropShadow (palette::hot.withAlpha (static_cast<juce::uint8> (0x8c)), static_cast<int> (0.07f * iw), {})
            .drawForPath (g, blade);
        g.setColour (palette::accent);
        g.fillPath (blade);

        g.setColour (juce::Colour (0xff1a0402));
        g.fillPath (clawBlade (from, to, middle, ux, uy, 0.8f * t));
    }

    endBadge (g);
}

void drawEmblemBadge (juce::Graphics& g, juce::Rectangle<float> r)
{
    const auto [cx, cy, radius, inner] = beginBadge (g, r);
    const float ix = inner.getX();
    const float iy = inner.getY();
    const float iw = inner.getWidth();
    const float ih = inner.getHeight();
    const float hw = iw / 2.0f;

    g.setGradientFill (
        juce::ColourGradient (juce::Colour (0xff2a0c08), cx, iy, juce::Colour (0xff080505), cx, iy + ih, false));
    g.fillEllipse (inner);

    // The orb.
    const float d = 1.1f * hw;
    // The orb is 1.1 half-widths across, centred on cx and starting 0.12 half-widths below the
    // face's top.
    const juce::Rectangle<float> orb (cx - 0.55f * hw, iy + 0.12f * hw, d, d);
    juce::Path orbPath;
    orbPath.addEllipse (orb);
    juce::DropShadow (palette::hot.withAlpha (static_cast<juce::uint8> (0x8c)), static_cast<int> (0.45f * hw), {})
        .drawForPath (g, orbPath);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffff7a4a), orb.getX() + 0.35f * d, orb.getY() + 0.3f * d,
                                             juce::Colour (0xff8a1408), orb.getX() + d, orb.getY() + d, true));
    g.fillEllipse (orb);
    // Two small translucent dark spots are laid over the orb's gradient.
    g.setColour (juce::Colour (0x40400000));
    g.fillEllipse (orb.getX() + 0.55f * d, orb.getY() + 0.25f * d, 0.16f * d, 0.16f * d);
    g.fillEllipse (orb.getX() + 0.25f * d, orb.getY() + 0.55f * d, 0.12f * d, 0.12f * d);

    // The castle, in unit coordinates of the inner box.
    const auto unitX = [ix, iw] (float u) { return ix + u * iw; };
    const auto unitY = [iy, ih] (float v) { return iy + v * ih; };

    juce::Path castle;
    // A tower spans a to b in unit x, from top c down to 1.05, past the face's bottom, where the
    // clip cuts it. Its width splits into 2 * merlons - 1 equal cells, and merlons fill the even
    // cells: for 3 merlons that is cells 0, 2 and 4 of 5. Each merlon is 0.06 tall plus half a
    // pixel that overlaps the tower.
    const auto addTower = [&] (float a, float b, float c, int merlons)
    {
        castle.addRectangle (unitX (a), unitY (c), (b - a) * iw, (1.05f - c) * ih);
        const float s = (b - a) / static_cast<float> (2 * merlons - 1);

        for (int j = 0; j < merlons; ++j)
            castle.addRectangle (unitX (a + 2.0f * static_cast<float> (j) * s), unitY (c - 0.06f), s * iw,
                                 0.06f * ih + 0.5f);
    };

    // Two side towers, a taller middle keep from 0.36, and a wide low wall from 0.64 with five
    // merlons. The triangles roof the side towers, with their bases at 0.44, the top of those
    // towers' merlons.
    addTower (0.08f, 0.30f, 0.50f, 3);
    addTower (0.70f, 0.92f, 0.50f, 3);
    addTower (0.38f, 0.62f, 0.36f, 3);
    addTower (0.30f, 0.70f, 0.64f, 5);
    castle.addTriangle (unitX (0.08f), unitY (0.44f), unitX (0.19f), unitY (0.27f), unitX (0.30f), unitY (0.44f));
    castle.addTriangle (unitX (0.70f), unitY (0.44f), unitX (0.81f), unitY (0.27f), unitX (0.92f), unitY (0.44f));
    g.setColour (juce::Colour (0xff070505));
    g.fillPath (castle);

    juce::Path gate;
    gate.addRectangle (unitX (0.44f), unitY (0.84f), 0.12f * iw, 0.20f * ih);
    // The ellipse, whose top is at 0.79, rounds off the rectangle that starts at 0.84, making an
    // arched gate.
    gate.addEllipse (unitX (0.44f), unitY (0.79f), 0.12f * iw, 0.10f * ih);
    g.setColour (juce::Colour (0xff2a0c06));
    g.fillPath (gate);

    g.setColour (palette::hot.withAlpha (static_cast<juce::uint8> (0xe6)));
    // Window positions in unit coordinates; each window is 0.036 wide, centred on x, and 0.07 tall
    // downward from y.
    const float windows[3][2] = {{0.19f, 0.62f}, {0.81f, 0.62f}, {0.50f, 0.50f}};

    for (const auto& window : windows)
        g.fillRect (ix + window[0] * iw - 0.018f * iw, iy + window[1] * ih, 0.036f * iw, 0.07f * ih);

    endBadge (g);
}
} // namespace morvane
