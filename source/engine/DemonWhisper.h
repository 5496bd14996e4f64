#pragma once

#include "engine/Xorshift32.h"

namespace morvane
{
struct WhisperBank
{
};

// Two formant "mouths" whispering random syllables over a growling voiced source.
struct DemonWhisper
{
    float sampleRate = 48000.0f;
    Xorshift32 rng{0x9E3779B9u};

    void startNote (int /*note*/, float /*frequency*/) noexcept {}
    void updateBlock (float /*whisperDemon*/, float /*airMotion*/) noexcept {}
    void render (float /*airMotion*/, float /*whisperDemon*/, float& left, float& right) noexcept
    {
        left = 0.0f;
        right = 0.0f;
    }
    void nextSyllable (WhisperBank& /*bank*/, float /*airMotion*/) noexcept {}
};
} // namespace morvane
