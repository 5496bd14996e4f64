#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's named colours, shared by the look-and-feel, the editor's own
// painting and the generated art. The raw ARGB words serve code that needs
// the channels as constants (the per-pixel art); everything else takes the
// juce::Colour of the same name.
namespace morvane::palette
{
namespace argb
{
    constexpr juce::uint32 accent = 0xffd2452a;
    constexpr juce::uint32 hot = 0xffff6a3d;
    constexpr juce::uint32 bone = 0xffd6c7a6;
    constexpr juce::uint32 rust = 0xff9a4518;
    constexpr juce::uint32 blood = 0xff4a1d0c;
    constexpr juce::uint32 labelText = 0xffa8997c;
    constexpr juce::uint32 amber = 0xffc0702a;
    constexpr juce::uint32 fallbackFill = 0xff1d1815;
    constexpr juce::uint32 menuBackground = 0xff1a1411;
    constexpr juce::uint32 darkFill = 0xff0f0b09;
} // namespace argb

inline const juce::Colour accent{argb::accent};
inline const juce::Colour hot{argb::hot};
inline const juce::Colour bone{argb::bone};
inline const juce::Colour rust{argb::rust};
inline const juce::Colour blood{argb::blood};
inline const juce::Colour labelText{argb::labelText};
inline const juce::Colour amber{argb::amber};
inline const juce::Colour fallbackFill{argb::fallbackFill};
inline const juce::Colour menuBackground{argb::menuBackground};
inline const juce::Colour darkFill{argb::darkFill};
} // namespace morvane::palette
