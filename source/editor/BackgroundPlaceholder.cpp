// Stand-in for the background art until BackgroundArt.cpp exists; delete this file then.
// It makes both images at their final sizes in the plain fallback colour.
#include "editor/MorvaneEditor.h"

#include "editor/Palette.h"

#include <algorithm>

void MorvaneEditor::renderBackground()
{
    const int width = getWidth();
    const int height = getHeight();
    if (width <= 0 || height <= 0)
        return;

    backgroundImage = juce::Image (juce::Image::RGB, width * 2, height * 2, false);
    backgroundImage.clear (backgroundImage.getBounds(), morvane::palette::fallbackFill);
    titleImage = juce::Image (juce::Image::ARGB, std::max (titleArea.getWidth() * 2, 1),
                              std::max (titleArea.getHeight() * 2, 1), true);
}
