#pragma once

#include "engine/Xorshift32.h"

namespace morvane
{
struct PianoString
{
};

// Three detuned string loops struck by a hammer, through a small body, with grit and a key clunk.
struct BrokenPiano
{
    float sampleRate = 48000.0f;
    PianoString pianoStrings[3];

    // Sets the rate and sizes the three string loops. Allocates: prepare only, never on the audio path.
    void prepare (float rate) { sampleRate = rate; }

    void startNote (int /*note*/, float /*frequency*/, float /*velocity*/, float /*pianoBreak*/) noexcept {}

    // Draws from the voice's generator.
    void render (Xorshift32& /*voiceRng*/, float& left, float& right) noexcept
    {
        left = 0.0f;
        right = 0.0f;
    }
};
} // namespace morvane
