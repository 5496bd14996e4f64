/*
 * Renders the editor's background and title images from its current layout and keeps them in a
 * process-wide cache keyed by that layout. renderBackground builds an ArtKey from the size, the
 * section bounds and the named areas. On a hit it shares the cached images; otherwise
 * drawBackgroundArt paints them and they are stored. Drawing runs in a fixed order: the wall
 * texture doubled, then scratches, panel frames and captions, keyboard frame, divider, badges,
 * nameplate text and labels. All of it is drawn at scale 2 with one seeded Random whose values are
 * consumed in that order. The title is a separate image, distressed after its text is drawn.
 */
#include "editor/Fonts.h"
#include "editor/MorvaneEditor.h"
#include "editor/Palette.h"
#include "editor/art/ArtDrawing.h"
#include "editor/art/DistressedText.h"
#include "editor/art/Upscale.h"
#include "editor/art/WallTexture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
constexpr const char* tagline = "INSTRUMENTS OF DREAD";

void drawStretched (juce::Graphics& g, const juce::Image& image, float x, float y, float w, float h)
{
    // The image is stretched to the box whatever its own aspect; the clip, one pixel past the box,
    // limits the drawing work to that area.
    const morvane::ScopedClip clip (g, juce::Rectangle<float> (x, y, w, h).expanded (1.0f));
    g.drawImage (image, juce::Rectangle<float> (x, y, w, h), juce::RectanglePlacement::stretchToFit);
}

void drawScratches (juce::Graphics& g, juce::Random& random, float width, float height)
{
    // Each value is taken in its own statement: the order of the draws fixes the picture.
    for (int i = 0; i < 260; ++i)
    {
        const float x1 = width * random.nextFloat();
        const float y1 = height * random.nextFloat();
        const float length = random.nextFloat() * 70.0f + 6.0f;
        const float angle = random.nextFloat() * 3.14159274f;
        const bool light = random.nextBool();
        const float alpha = random.nextFloat() * 0.1f + 0.04f;
        const float thickness = random.nextFloat() * 0.6f + 0.5f;

        const juce::Line<float> line (x1, y1, x1 + std::cos (angle) * length, y1 + std::sin (angle) * length);

        // The clip is the line's bounding box grown by its thickness plus 2, so the stroke and its
        // ends stay inside.
        const morvane::ScopedClip clip (
            g, juce::Rectangle<float> (line.getStart(), line.getEnd()).expanded (thickness + 2.0f));
        g.setColour ((light ? juce::Colour (0xffd0c0a8) : juce::Colours::black).withAlpha (alpha));
        g.drawLine (line, thickness);
    }
}

void drawDivider (juce::Graphics& g, juce::Random& random, juce::Rectangle<float> divider, int width)
{
    const float dy = divider.getY();
    const float dh = divider.getHeight();

    g.setGradientFill (
        juce::ColourGradient (juce::Colour (0xff2a2320), 0.0f, dy, juce::Colour (0xff0e0b09), 0.0f, dy + dh, false));
    g.fillRect (divider);

    {
        // The two dark edge lines run the whole editor width, so the clip spans x from 0 to width
        // rather than only the divider's own bounds.
        const morvane::ScopedClip clip (g, divider.withX (0.0f).withWidth (static_cast<float> (width)).expanded (3.0f));
        g.setColour (juce::Colours::black.withAlpha (0.75f));
        g.drawLine (0.0f, dy, static_cast<float> (width), dy, 1.5f);
        g.drawLine (0.0f, dy + dh, static_cast<float> (width), dy + dh, 1.5f);
    }

    // Rivets are spaced every 30 from x = 14 while x < width - 8; a width of 800 gives 26 rivets,
    // from 14 to 764, each taking one random value.
    for (int x = 14; x < width - 8; x += 30)
        morvane::drawRivet (g, random, static_cast<float> (x), dy + dh / 2.0f, 3.0f);
}
} // namespace

namespace
{
// Everything the art is drawn from. The art is deterministic, so two editors with the same layout get
// the same pixels.
struct ArtKey
{
    int width = 0, height = 0;
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> sections;
    // Filled by renderBackground in this order: flash, emblem, logo, title, preset panel, divider
    // and keyboard.
    std::array<juce::Rectangle<int>, 7> areas;

    bool operator== (const ArtKey& other) const
    {
        return width == other.width && height == other.height && sections == other.sections && areas == other.areas;
    }
};

struct ArtImages
{
    juce::Image background, title;
};

// The art of the last few layouts, kept for the whole process: reopening the window costs no rendering.
// JUCE's shutdown releases it with its other caches.
class ArtCache : private juce::DeletedAtShutdown
{
public:
    ArtCache() = default;
    // clearSingletonInstance drops the singleton's pointer when shutdown deletes the cache, so a
    // later getInstance builds a new one.
    ~ArtCache() override { clearSingletonInstance(); }

    // A linear search, which is enough for at most two entries.
    const ArtImages* find (const ArtKey& key) const
    {
        for (const auto& entry : entries)
            if (entry.first == key)
                return &entry.second;
        return nullptr;
    }

    void store (ArtKey key, ArtImages images)
    {
        // The editor has one size; a second entry only serves a layout changed on purpose.
        constexpr size_t maxEntries = 2;
        // The oldest stored entry is evicted first; a hit does not refresh an entry's position.
        if (entries.size() >= maxEntries)
            entries.erase (entries.begin());
        entries.emplace_back (std::move (key), std::move (images));
    }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (ArtCache)

private:
    std::vector<std::pair<ArtKey, ArtImages>> entries;

    JUCE_DECLARE_NON_COPYABLE (ArtCache)
};

JUCE_IMPLEMENT_SINGLETON (ArtCache)
} // namespace

void MorvaneEditor::renderBackground()
{
    // A zero-size editor has nothing to draw and adds nothing to the cache.
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    ArtKey key;
    key.width = getWidth();
    key.height = getHeight();
    for (const auto& section : sections)
        key.sections.emplace_back (section.title, section.bounds);
    // The keyboard's bounds come from the component itself, so moving only the keyboard also
    // counts as a new layout.
    key.areas = {flashArea, emblemArea, logoArea, titleArea, presetPanelArea, dividerArea, keyboard.getBounds()};

    auto& cache = *ArtCache::getInstance();
    if (const auto* art = cache.find (key))
    {
        // Shared, never drawn into again: paint only reads them.
        backgroundImage = art->background;
        titleImage = art->title;
        return;
    }

    drawBackgroundArt();
    // Stored after drawing, so the next editor with this layout shares the same images.
    cache.store (std::move (key), {backgroundImage, titleImage});
}

void MorvaneEditor::drawBackgroundArt()
{
    using namespace morvane;

    const int width = getWidth();
    const int height = getHeight();

    if (width <= 0 || height <= 0)
        return;

    const auto keyboardBounds = keyboard.getBounds().toFloat();
    // The frame sits 6 outside the keyboard on every side; std::max keeps its size from going
    // negative for a small or empty keyboard.
    const juce::Rectangle<float> keyboardFrame (keyboardBounds.getX() - 6.0f, keyboardBounds.getY() - 6.0f,
                                                std::max (keyboardBounds.getWidth() + 12.0f, 0.0f),
                                                std::max (keyboardBounds.getHeight() + 12.0f, 0.0f));

    WallLayout wall;
    wall.width = width;
    wall.height = height;
    for (const auto& section : sections)
        wall.panels.push_back (section.bounds.toFloat());
    wall.nameplate = flashArea.toFloat();
    wall.keyboardFrame = keyboardFrame;

    // Doubled by plain pixel code on the art's threads: JUCE's own drawImage at twice the size gives
    // the same pixels, on one thread only.
    backgroundImage = upscaleTwice (renderWallTexture (wall));
    // Everything below draws into the doubled texture.
    juce::Graphics g (backgroundImage);

    // From here on everything is drawn in editor pixels at twice the resolution.
    g.addTransform (juce::AffineTransform::scale (2.0f));

    // A fixed seed: every draw below takes its random values in sequence, so adding or reordering
    // a draw changes every later scratch and drip.
    juce::Random artRandom (1991);
    drawScratches (g, artRandom, static_cast<float> (width), static_cast<float> (height));

    for (size_t i = 0; i < sections.size(); ++i)
    {
        const auto& section = sections[i];
        // The MACROS panel is the accented one: it gets the inner accent outline and a
        // hot-coloured caption.
        const bool macros = section.title == "MACROS";
        const auto bounds = section.bounds.toFloat();

        drawPanelFrame (g, artRandom, bounds, macros);

        // Captions are 40 narrower than their panel and start 14 in, clear of the corner rivets,
        // which reach 9 in from the corners.
        const int captionWidth = section.bounds.getWidth() - 40;
        const auto caption = distressedText (section.title, captionWidth, 18,
                                             captionFont (section.title, static_cast<float> (captionWidth)),
                                             macros ? palette::hot : palette::bone, juce::Justification::centredLeft,
                                             2.0f, 0.2f, 10 + static_cast<int> (i), captionKerning);
        drawStretched (g, caption, bounds.getX() + 14.0f, bounds.getY() + 3.0f, bounds.getWidth() - 40.0f, 18.0f);
    }

    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawRect (keyboardFrame, 2.0f);
    const float keyboardMiddle = keyboardFrame.getY() + keyboardFrame.getHeight() / 2.0f;
    // One rivet on each side of the keyboard frame, 4 outside its left and right edges at half
    // height.
    drawRivet (g, artRandom, keyboardFrame.getX() - 4.0f, keyboardMiddle, 3.5f);
    drawRivet (g, artRandom, keyboardFrame.getX() + keyboardFrame.getWidth() + 4.0f, keyboardMiddle, 3.5f);

    drawDivider (g, artRandom, dividerArea.toFloat(), width);

    drawLogoBadge (g, logoArea.toFloat());

    const auto plate = flashArea.toFloat();
    drawPanelFrame (g, artRandom, plate, false);
    g.setColour (palette::bone.withAlpha (static_cast<juce::uint8> (0x38)));
    g.drawRect (plate.reduced (5.0f), 1.0f);

    drawEmblemBadge (g, emblemArea.toFloat());

    // The nameplate's three lines, right of the emblem.
    const auto emblem = emblemArea.toFloat();
    // The text column starts 8 right of the emblem and ends 10 inside the plate's right edge.
    const float textX = emblem.getX() + emblem.getWidth() + 8.0f;
    const float textW = plate.getX() + plate.getWidth() - textX - 10.0f;
    const auto tw = static_cast<int> (textW);
    const float fy = plate.getY();

    const auto name =
        distressedText ("KESTRANE", tw, 28, fitFont (impactFont (25.0f), 0.08f, "KESTRANE", textW - 4.0f),
                        juce::Colour (0xffeadfc4), juce::Justification::centredLeft, 2.0f, 0.24f, 4242, 0.08f);
    const auto company = distressedText ("MUSIC COMPANY", tw, 20, impactFont (17.0f), palette::amber,
                                         juce::Justification::centredLeft, 2.0f, 0.24f, 4343, 0.2f);
    const auto motto = distressedText (tagline, tw, 14, boldFont (9.0f), palette::labelText,
                                       juce::Justification::centredLeft, 2.0f, 0.15f, 4444, 0.3f);

    // The name and company lines are each drawn twice: a copy at 70 % opacity, 1.5 right and 2
    // down, under a full-opacity one. The motto is drawn once.
    g.setColour (juce::Colours::black);
    g.setOpacity (0.7f);
    drawStretched (g, name, textX + 1.5f, fy + 13.0f, textW, 28.0f);
    g.setOpacity (1.0f);
    drawStretched (g, name, textX, fy + 11.0f, textW, 28.0f);
    g.setOpacity (0.7f);
    drawStretched (g, company, textX + 1.5f, fy + 40.0f, textW, 20.0f);
    g.setOpacity (1.0f);
    drawStretched (g, company, textX, fy + 38.0f, textW, 20.0f);
    drawStretched (g, motto, textX + 1.0f, fy + 60.0f, textW, 14.0f);

    const auto version =
        distressedText (juce::String ("ROZORE DIVUVUV AVEDAZIV  //  V") + JucePlugin_VersionString, 330, 14,
                        boldFont (10.5f), palette::labelText, juce::Justification::centredLeft, 2.0f, 0.15f, 99, 0.14f);
    // The version line sits at a fixed y of 80 in editor pixels, 2 right of the title area's left
    // edge.
    drawStretched (g, version, static_cast<float> (titleArea.getX()) + 2.0f, 80.0f, 330.0f, 14.0f);

    const auto presetLabel = distressedText ("PRESET", 120, 16, impactFont (14.0f), palette::bone,
                                             juce::Justification::centredLeft, 2.0f, 0.2f, 7, 0.15f);
    drawStretched (g, presetLabel, static_cast<float> (presetPanelArea.getX()) + 2.0f,
                   static_cast<float> (presetPanelArea.getY()) + 2.0f, 120.0f, 16.0f);

    // The title: its own image, so paint can draw it twice with the flicker.
    if (titleArea.isEmpty())
    {
        // With an empty title area there is no title image for paint to draw.
        titleImage = {};
        return;
    }

    // Twice the title area in each dimension and cleared to transparent, matching the background's
    // doubled resolution.
    titleImage = juce::Image (juce::Image::ARGB, 2 * titleArea.getWidth(), 2 * titleArea.getHeight(), true,
                              juce::NativeImageType());
    {
        juce::Graphics tg (titleImage);
        tg.addTransform (juce::AffineTransform::scale (2.0f));

        auto font = withKerning (impactFont (66.0f), 0.08f);
        const float room = static_cast<float> (titleArea.getWidth() - 4);
        const float measured = lineWidth (font, "MORVANE");
        // The font shrinks in proportion to fit the room; for example, room 300 and a measured
        // width of 400 give a height of 66 * 300 / 400 = 49.5.
        if (measured > room)
            font.setHeight (room * 66.0f / measured);

        tg.setColour (palette::accent);
        tg.setFont (font);
        tg.drawText ("MORVANE",
                     juce::Rectangle<float> (0.0f, 0.0f, static_cast<float> (titleArea.getWidth()),
                                             static_cast<float> (titleArea.getHeight())),
                     juce::Justification::centredLeft, false);
    }
    // The distress is applied to the finished title image with its own seed.
    alphaDistress (titleImage, 2.0f, 0.3f, 666);
}
