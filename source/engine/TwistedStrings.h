#pragma once

#include "engine/Xorshift32.h"

namespace morvane
{
// An ensemble of ten bowed saw players through a string body.
struct TwistedStrings
{
    float sampleRate = 48000.0f;
    Xorshift32 rng{0x9E3779B9u};

    void startNote (int /*note*/, float /*frequency*/, float /*velocity*/) noexcept {}
    void updateBlock (float /*symphonyTwist*/, int /*blockLength*/) noexcept {}
    void render (float& left, float& right) noexcept
    {
        left = 0.0f;
        right = 0.0f;
    }
};
} // namespace morvane
