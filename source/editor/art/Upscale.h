#pragma once

#include "editor/art/RenderBands.h"

#include <juce_graphics/juce_graphics.h>

// The background's texture doubled in each direction without a graphics context, so that its rows
// can be shared out between threads (JUCE's contexts may not draw from several threads at once).
namespace morvane
{
// An RGB image twice the width and height of an RGB source, pixel for pixel what JUCE 7's software
// renderer draws for drawImage (source, 0, 0, 2 w, 2 h, 0, 0, w, h) at high resampling quality into
// a cleared image: bilinear, with each source pixel's centre between two output pixels. Null for a
// null source or one that is not RGB.
juce::Image upscaleTwice (const juce::Image& source, ThreadStarter start = startThread);
} // namespace morvane
