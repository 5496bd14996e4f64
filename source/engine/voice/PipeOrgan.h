#pragma once

#include "engine/blocks/RandomWalk.h"
#include "engine/blocks/Svf.h"
#include "engine/blocks/Xorshift32.h"

namespace morvane
{
struct OrganPipe
{
    float phase = 0.0f; // sine phase
    float increment = 0.01f;
    float detune = 0.0f; // -1 to 1
    float gain = 0.0f;
    float sawPhase = 0.0f; // used by the reeds
};

// The nine ranks by pipe index: even pipes lean left, odd pipes right.
// Types: 0 flute, 1 principal, 2 reed. Each rank fades in over 0.12 of the stops above its threshold.
inline constexpr float pipeFootage[9] = {0.5f, 1.0f, 1.0f, 2.0f, 3.0f, 4.0f, 6.0f, 1.0f, 0.5f};
inline constexpr int pipeType[9] = {0, 0, 1, 0, 1, 1, 1, 2, 2};
inline constexpr float pipeThreshold[9] = {0.42f, -0.2f, 0.22f, 0.08f, 0.52f, 0.62f, 0.75f, 0.68f, 0.86f};
inline constexpr float pipeLevel[9] = {0.6f, 0.8f, 0.6f, 0.45f, 0.3f, 0.25f, 0.2f, 0.5f, 0.45f};

// Nine pipe ranks brought in by the stops, with a dissonant extra pipe, wobble, sag, chiff and wind.
struct PipeOrgan
{
    float sampleRate = 48000.0f;
    float frequency = 220.0f;
    float time = 0.0f; // seconds since the note start, advanced per block
    float velocity = 1.0f;
    float wrongPhase = 0.0f; // the dissonant pipe
    float wrongIncrement = 0.0f;
    float wrongLevel = 0.0f;
    float wobblePhase = 0.0f; // cycles
    float wobbleRate = 6.0f;  // Hz
    float tremolo = 1.0f;
    float chiffTime = 1.0e9f; // samples since the note start; the chiff sounds for 0.08 s
    bool sharp = true;        // the dissonant pipe is a semitone above, else below
    Xorshift32 rng{0x9E3779B9u};
    RandomWalk drift; // slow pitch wander
    OrganPipe pipes[9];
    Svf chiffFilter;
    Svf windFilter; // its high output is the wind noise

    void startNote (int note, float frequency, float velocity) noexcept;
    void updateBlock (float organDement, float organStops, int blockLength) noexcept;
    void render (float& left, float& right) noexcept;
};
} // namespace morvane
