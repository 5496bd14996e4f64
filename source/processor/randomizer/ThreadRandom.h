#pragma once

#include <juce_core/juce_core.h>

namespace morvane
{
// One clock-seeded generator per thread, so callers on different threads never share
// or race on its state.
juce::Random& threadRandom();
} // namespace morvane
