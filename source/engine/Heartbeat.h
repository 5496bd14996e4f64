#pragma once

#include "engine/Xorshift32.h"

namespace morvane
{
// A lub-dub heartbeat that speeds up and stumbles with panic.
struct Heartbeat
{
    float sampleRate = 48000.0f;
    Xorshift32 rng{0x9E3779B9u};

    void startNote (int /*note*/, float /*frequency*/, float /*velocity*/) noexcept {}
    void render (float /*heartRate*/, float /*heartPanic*/, float& left, float& right) noexcept
    {
        left = 0.0f;
        right = 0.0f;
    }
};
} // namespace morvane
