#pragma once

#include "engine/Xorshift32.h"

namespace morvane
{
// A random stream of metal impacts, bounces and rust scrapes ringing fifteen tuned links.
struct RustyChains
{
    float sampleRate = 48000.0f;
    Xorshift32 rng{0x9E3779B9u};

    void startNote (int /*note*/, float /*frequency*/, float /*velocity*/) noexcept {}
    void updateBlock (float /*chainRattle*/, float /*chainRust*/) noexcept {}
    void render (float /*chainRattle*/, float /*chainRust*/, float& left, float& right) noexcept
    {
        left = 0.0f;
        right = 0.0f;
    }
    void hit (float /*amp*/, int /*group*/, bool /*bounce*/) noexcept {}
};
} // namespace morvane
