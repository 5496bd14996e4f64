/*
 * Paints the backdrop, the flickering title and the fading flash box, and animates them from the
 * timer. paint takes the title region from titleCache when paintTitleRegionFromCache can, and
 * otherwise draws the backdrop and title from backgroundImage and titleImage; the flash box goes
 * on top either way. timerCallback fades flashLevel, rerolls or halves flickerLevel from the wrell
 * parameter, and repaints only the flash area or the title region when the 8-bit alpha drawn there
 * changes. shownTitleAlpha holds the title's alpha at its last repaint.
 */
#include "editor/MorvaneEditor.h"

#include "editor/Fonts.h"
#include "editor/Palette.h"
#include "processor/MorvaneProcessor.h"
#include "processor/randomizer/ThreadRandom.h"

#include <algorithm>
#include <cmath>

namespace palette = morvane::palette;

namespace
{
// Falls back to 0, and so to an opaque title, when the tree lacks the parameter.
float wrellValue (MorvaneProcessor& processor)
{
    const auto* value =
        processor.parameters.getRawParameterValue (morvane::parameterOf<&morvane::ParameterSnapshot::wrell>.id);
    return value != nullptr ? value->load() : 0.0f;
}
} // namespace

// For wrell 0.5 and flicker 1 this is 1 - 0.35 = 0.65; either value at 0 gives 1, and the clamp
// keeps the result at 0.3 or more.
float MorvaneEditor::titleOpacityFor (float wrell, float flicker)
{
    return juce::jlimit (0.3f, 1.0f, 1.0f - wrell * flicker * 0.7f);
}

void MorvaneEditor::paintBackdrop (juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    else
        g.fillAll (palette::fallbackFill);

    if (titleImage.isValid())
    {
        g.setColour (juce::Colours::black);
        g.setOpacity (0.65f);
        g.drawImage (titleImage, titleArea.toFloat().translated (2.5f, 3.5f), juce::RectanglePlacement::stretchToFit);
    }
}

void MorvaneEditor::paintTitle (juce::Graphics& g, float opacity)
{
    g.setColour (juce::Colours::black);
    g.setOpacity (opacity);
    g.drawImage (titleImage, titleArea.toFloat(), juce::RectanglePlacement::stretchToFit);
    g.setOpacity (1.0f);
}

bool MorvaneEditor::paintTitleRegionFromCache (juce::Graphics& g)
{
    // The six-pixel margin holds the shadow's offset of at most 3.5 pixels and equals the region
    // timerCallback repaints, so those repaints pass the clip test below.
    const auto region = titleArea.expanded (6);
    // At a scale of 1 the context is a whole-pixel translation, so the cached pixels are exactly the
    // ones the 2x images would give here.
    if (!titleCacheEnabled || !backgroundImage.isValid() || !titleImage.isValid() || titleArea.isEmpty() ||
        g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f || !region.contains (g.getClipBounds()))
        return false;

    auto& cache = titleCache;
    // Pixel-data pointers identify the images, so replacing either image or moving the title
    // rebuilds both cached images; otherwise they are reused across ticks.
    if (cache.background != backgroundImage.getPixelData() || cache.source != titleImage.getPixelData() ||
        cache.region != region || cache.titleBounds != titleArea)
    {
        cache.backdrop = juce::Image (juce::Image::ARGB, region.getWidth(), region.getHeight(), true);
        {
            juce::Graphics cg (cache.backdrop);
            cg.setOrigin (-region.getPosition());
            paintBackdrop (cg);
        }
        cache.title = juce::Image (juce::Image::ARGB, titleArea.getWidth(), titleArea.getHeight(), true);
        {
            juce::Graphics cg (cache.title);
            cg.setOrigin (-titleArea.getPosition());
            // Cached at full opacity: the flicker's opacity is applied when the cache is drawn, so
            // a flicker change never rebuilds it.
            paintTitle (cg, 1.0f);
        }
        cache.background = backgroundImage.getPixelData();
        cache.source = titleImage.getPixelData();
        cache.region = region;
        cache.titleBounds = titleArea;
    }

    g.drawImageAt (cache.backdrop, region.getX(), region.getY());
    g.setColour (juce::Colours::black);
    g.setOpacity (titleOpacityFor (wrellValue (processor), flickerLevel));
    g.drawImageAt (cache.title, titleArea.getX(), titleArea.getY());
    g.setOpacity (1.0f);
    return true;
}

void MorvaneEditor::paint (juce::Graphics& g)
{
    if (!paintTitleRegionFromCache (g))
    {
        paintBackdrop (g);
        if (titleImage.isValid())
            paintTitle (g, titleOpacityFor (wrellValue (processor), flickerLevel));
    }

    if (flashLevel > 0.0f && flashText.isNotEmpty())
    {
        // Any level from 1/1.8, about 0.56, draws at full strength; level 0.3 gives 0.54.
        const float strength = std::min (flashLevel * 1.8f, 1.0f);
        const auto box = flashArea.toFloat().reduced (6.0f);

        g.setColour (juce::Colour (0xff120a07).withAlpha (strength * 0.92f));
        g.fillRect (box);
        g.setColour (palette::accent.withAlpha (strength * 0.6f));
        g.drawRect (box, 1.0f);

        g.setColour (palette::hot.withAlpha (strength));
        g.setFont (morvane::withKerning (morvane::impactFont (19.0f), 0.06f));
        // Long roll names are squeezed to 60 % before they are shortened.
        g.drawFittedText (flashText, box.reduced (8.0f, 2.0f).toNearestInt(), juce::Justification::centred, 1, 0.6f);
    }
}

int MorvaneEditor::titleAlphaFor (float wrell, float flicker)
{
    return juce::roundToInt (titleOpacityFor (wrell, flicker) * 255.0f);
}

int MorvaneEditor::flashAlphaFor (float level) { return juce::roundToInt (std::min (level * 1.8f, 1.0f) * 255.0f); }

void MorvaneEditor::repaintRegion (juce::Rectangle<int> area)
{
    ++regionRepaints;
    repaint (area);
}

void MorvaneEditor::timerCallback()
{
    retireIdleTooltipWindow();

    // Only what changes its pixels is repainted: an idle window costs nothing but this tick.
    if (flashLevel > 0.0f)
    {
        // From level 1, falling 0.012 a tick, about 37 ticks pass before the drawn alpha first
        // drops.
        const int before = flashAlphaFor (flashLevel);
        flashLevel = std::max (flashLevel - 0.012f, 0.0f);
        // The box stays at full strength for its first ticks; the tick that reaches 0 clears it.
        if (flashText.isNotEmpty() && flashAlphaFor (flashLevel) != before)
            repaintRegion (flashArea.expanded (4));
    }

    auto& random = morvane::threadRandom();
    const float wrell = wrellValue (processor);
    // The flicker is rerolled with chance 0.05 + wrell * 0.25, which is 0.3 at wrell 1; otherwise
    // it halves, taking the title back toward full opacity.
    if (wrell * 0.25f + 0.05f > random.nextFloat())
        flickerLevel = random.nextFloat();
    else
        flickerLevel *= 0.5f;

    showCurrentProgram();

    // With the macro at 0 the flicker never shows; otherwise only a change of the drawn opacity does.
    const int titleAlpha = titleAlphaFor (wrell, flickerLevel);
    if (titleAlpha != shownTitleAlpha)
    {
        shownTitleAlpha = titleAlpha;
        if (titleImage.isValid())
            repaintRegion (titleArea.expanded (6));
    }
}

void MorvaneEditor::raiseHellClicked()
{
    const auto name = processor.randomizeFx();
    flashText = "HELL RAISED: " + name;
    flashLevel = 1.0f;
    flickerLevel = 1.0f;
    // Recording the alpha this full repaint draws stops the next tick from repainting the title
    // for the same value.
    shownTitleAlpha = titleAlphaFor (wrellValue (processor), flickerLevel);
    repaint();
}
