#pragma once

#include "engine/blocks/Xorshift32.h"
#include "processor/randomizer/EffectCharacters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace morvane
{
// Number of (id, value) pairs in every roll: 19 named parameters and the 16 gate steps.
constexpr int numFxValues = 35;

// One roll of the effect randomizer.
struct FxRandomization
{
    std::string name;                                  // one character's name, or two joined by " / "
    int32_t characterIndex = -1;                       // the first character picked, also for a blend
    std::vector<std::pair<std::string, float>> values; // parameter id, value in parameter units
};

// A pure function of its arguments: the same seed and previous character always give
// the same roll, and the first character never equals previousCharacter (-1 for none).
FxRandomization buildFxRandomization (uint32_t seed, int previousCharacter);

// Blends b into a with weight x; the whole-valued choices and the pattern each take one draw.
FxCharacter blendCharacters (const FxCharacter& a, const FxCharacter& b, float x, Xorshift32& rng);

// The limits that keep a roll usable (no runaway feedback, no harsh drive with a closed
// filter, and so on), applied in a fixed order.
void applyFxLimits (FxCharacter& v);

// Turns steps on or off, in fixed orders, until 3 to 12 of them are on; step 0 is never cleared.
void balanceGatePattern (std::string& pattern);

// The 35 (id, value) pairs of a character, with the final clamps of feedback, ring and cutoff frequency.
std::vector<std::pair<std::string, float>> fxParameterValues (const FxCharacter& v);

// Sets each value through its parameter's own range, one change gesture per parameter;
// ids without a parameter are skipped.
void applyFxRandomization (juce::AudioProcessorValueTreeState& parameters, const FxRandomization& roll);
} // namespace morvane
