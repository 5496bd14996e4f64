#pragma once

#include <juce_graphics/juce_graphics.h>

// Colours and fonts the editor uses until the look-and-feel's own palette and fonts exist.
namespace morvane::standin
{
inline constexpr juce::uint32 accent = 0xffd2452a;
inline constexpr juce::uint32 hot = 0xffff6a3d;
inline constexpr juce::uint32 bone = 0xffd6c7a6;
inline constexpr juce::uint32 rust = 0xff9a4518;
inline constexpr juce::uint32 labelText = 0xffa8997c;
inline constexpr juce::uint32 fallbackFill = 0xff1d1815;

inline juce::Font impactFont (float height) { return juce::Font ("Impact", height, juce::Font::plain); }
} // namespace morvane::standin
