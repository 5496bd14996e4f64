#pragma once

#include <juce_graphics/juce_graphics.h>

// The riveted-metal vector art. Each routine draws under the caller's
// transform; the rivets take their drip lengths from the caller's generator,
// so a fixed seed gives the same picture every time.
namespace morvane
{
// Clips to area, made whole pixels outwards, until it goes. JUCE's path fills build an edge table as
// tall as the clip and copy it whenever a row needs more room, so small shapes on the large background
// cost far less inside a clip of their own size; the pixels are the same while area holds the shape.
class ScopedClip
{
public:
    ScopedClip (juce::Graphics& g, juce::Rectangle<float> area);
    ~ScopedClip();

private:
    juce::Graphics& graphics;
    JUCE_DECLARE_NON_COPYABLE (ScopedClip)
};

// One nextFloat per call.
void drawRivet (juce::Graphics& g, juce::Random& random, float cx, float cy, float radius);

// Outline, top highlight and four corner rivets (four nextFloat); accented adds an inner outline.
void drawPanelFrame (juce::Graphics& g, juce::Random& random, juce::Rectangle<float> r, bool accented);

// The header's round logo: a bolted disc with three glowing claw slashes.
void drawLogoBadge (juce::Graphics& g, juce::Rectangle<float> r);

// The nameplate's round emblem: a bolted disc with a glowing orb over a castle.
void drawEmblemBadge (juce::Graphics& g, juce::Rectangle<float> r);
} // namespace morvane
