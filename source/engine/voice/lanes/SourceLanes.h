#pragma once

#include "engine/ParameterSnapshot.h"
#include "engine/voice/CoreSettings.h"
#include "engine/voice/Voice.h"

namespace morvane::lanes
{
using core::audibleLevel;

// The layered sources' control-rate updates for the next blockLength samples of one voice.
void updateLayeredSources (Voice& voice, const ParameterSnapshot& p, int blockLength) noexcept;

// One sample of one voice's layered sources, each scaled by its level and added to the mix in
// turn; the pianos draw from the voice's generator.
void renderLayeredSources (
    Voice& voice, Xorshift32& rng, const ParameterSnapshot& p, float& mixL, float& mixR) noexcept;
} // namespace morvane::lanes
