#pragma once

#include "engine/Xorshift32.h"

namespace morvane
{
// Twelve beating partial pairs of a struck bell, with a clanking strike.
struct HellsBells
{
    float sampleRate = 48000.0f;
    Xorshift32 rng{0x9E3779B9u};

    void startNote (int /*note*/, float /*frequency*/, float /*velocity*/, float /*bellSinister*/) noexcept {}
    void updateBlock (int /*blockLength*/) noexcept {}
    void tune() noexcept {}
    void render (float& left, float& right) noexcept
    {
        left = 0.0f;
        right = 0.0f;
    }
};
} // namespace morvane
