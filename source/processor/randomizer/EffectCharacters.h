#pragma once

#include "engine/blocks/Xorshift32.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace morvane
{
constexpr int numFxCharacters = 11;

// Display names, by character index.
extern const std::array<const char*, numFxCharacters> fxCharacterNames;

// One coherent set of effect and filter values. Field names are the parameter ids
// they feed; choices are stored as indexes.
struct FxCharacter
{
    float wrell = 0.3f;
    float morvane = 0.0f;
    float ringMix = 0.0f;
    float ringFreq = 40.0f;
    float wobble = 0.0f;
    int32_t distType = 0;
    float distDrive = 0.0f;
    float distTone = 0.6f;
    float distMix = 1.0f;
    float gateDepth = 0.0f;
    int32_t gateRate = 1;
    std::string gatePattern = "x...x...x...x..."; // 16 steps, 'x' on, '.' off
    float delayMix = 0.0f;
    float delayFeedback = 0.4f;
    int32_t delayTime = 1;
    float reverbMix = 0.3f;
    float reverbSize = 0.6f;
    float cutoff = 8000.0f;
    float resonance = 0.1f;
    float envAmount = 0.1f;
};

// The sixteen 16-step gate patterns that rolls start from.
const std::vector<const char*>& gatePatterns();

// A 16-step pattern of 'x' and '.'; advances rng by every draw it takes.
std::string rollGatePattern (Xorshift32& rng);

// The generic roll followed by the character's own recipe. Indexes outside 0 to 9
// take the last character's recipe.
FxCharacter rollCharacter (Xorshift32& rng, int character);
} // namespace morvane
