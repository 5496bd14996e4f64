#pragma once

#include <juce_graphics/juce_graphics.h>

// The riveted-metal vector art. Each routine draws under the caller's
// transform; the rivets take their drip lengths from the caller's generator,
// so a fixed seed gives the same picture every time.
namespace morvane
{
// One nextFloat per call.
void drawRivet (juce::Graphics& g, juce::Random& random, float cx, float cy, float radius);

// Outline, top highlight and four corner rivets (four nextFloat); accented adds an inner outline.
void drawPanelFrame (juce::Graphics& g, juce::Random& random, juce::Rectangle<float> r, bool accented);

// The header's round logo: a bolted disc with three glowing claw slashes.
void drawLogoBadge (juce::Graphics& g, juce::Rectangle<float> r);

// The nameplate's round emblem: a bolted disc with a glowing orb over a castle.
void drawEmblemBadge (juce::Graphics& g, juce::Rectangle<float> r);
} // namespace morvane
