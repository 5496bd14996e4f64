#pragma once

#include "engine/blocks/FloatQuad.h"
#include "engine/blocks/RandomWalk.h"
#include "engine/blocks/Svf.h"
#include "engine/blocks/Xorshift32.h"

namespace morvane
{
// A rank's settings; its phases and phase step live in OrganLanes or OrganReeds.
struct OrganPipe
{
    float detune = 0.0f; // -1 to 1
    float gain = 0.0f;
};

// The nine ranks by pipe index: even pipes lean left, odd pipes right.
// Types: 0 flute, 1 principal, 2 reed. Each rank fades in over 0.12 of the stops above its threshold.
inline constexpr float pipeFootage[9] = {0.5f, 1.0f, 1.0f, 2.0f, 3.0f, 4.0f, 6.0f, 1.0f, 0.5f};
inline constexpr int pipeType[9] = {0, 0, 1, 0, 1, 1, 1, 2, 2};
inline constexpr float pipeThreshold[9] = {0.42f, -0.2f, 0.22f, 0.08f, 0.52f, 0.62f, 0.75f, 0.68f, 0.86f};
inline constexpr float pipeLevel[9] = {0.6f, 0.8f, 0.6f, 0.45f, 0.3f, 0.25f, 0.2f, 0.5f, 0.45f};

// The sine pipes as they sound, eight lanes: the flutes and principals (pipes 0 to 6) and the
// dissonant pipe in the last lane. Each lane's sample is sin + second x sin 2 + third x sin 3 of
// its phase; left and right are its shares of the two outputs, 0 while the pipe is silent.
struct OrganLanes
{
    static constexpr int size = 8;
    static constexpr int wrongLane = 7;

    alignas (16) float phase[size] = {};
    alignas (16) float increment[size] = {0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.0f};
    alignas (16) float second[size] = {};
    alignas (16) float third[size] = {};
    alignas (16) float left[size] = {};
    alignas (16) float right[size] = {};
};

// The two reeds (pipes 7 and 8) in lanes 0 and 1; the other two lanes stay silent. A sounding
// reed plays a saw on sawPhase; a silent one advances only its sine phase.
struct OrganReeds
{
    FloatQuad sawPhase = splatQuad (0.0f);
    FloatQuad phase = splatQuad (0.0f);
    FloatQuad increment = splatQuad (0.01f);
    FloatQuad left = splatQuad (0.0f);
    FloatQuad right = splatQuad (0.0f);
    MaskQuad sounding = {};
};

// Nine pipe ranks brought in by the stops, with a dissonant extra pipe, wobble, sag, chiff and wind.
struct PipeOrgan
{
    float sampleRate = 48000.0f;
    float frequency = 220.0f;
    float time = 0.0f; // seconds since the note start, advanced per block
    float velocity = 1.0f;
    float wrongLevel = 0.0f;  // the dissonant pipe's (lane wrongLane of lanes)
    float wobblePhase = 0.0f; // cycles
    float wobbleRate = 6.0f;  // Hz
    float tremolo = 1.0f;
    float chiffTime = 1.0e9f; // samples since the note start; the chiff sounds for 0.08 s
    bool sharp = true;        // the dissonant pipe is a semitone above, else below
    Xorshift32 rng{0x9E3779B9u};
    RandomWalk drift; // slow pitch wander
    OrganPipe pipes[9];
    OrganLanes lanes;
    OrganReeds reeds;
    double chiffDecay = 1.0;       // e^(-chiffTime / 0.025 s), stepped per sample from the block start
    double chiffStep = 1.0;        // its factor per sample
    float weightedStops = 1.0e30f; // organStops and organDement the lanes' gains were set for
    float weightedDement = 0.0f;
    Svf chiffFilter;
    Svf windFilter; // its high output is the wind noise

    void startNote (int note, float frequency, float velocity) noexcept;
    void updateBlock (float organDement, float organStops, int blockLength) noexcept;
    void render (float& left, float& right) noexcept;

    // Pipe p's phase step per sample, 0 <= p < 9; wrongIncrement the dissonant pipe's.
    float pipeIncrement (int p) const noexcept { return p < 7 ? lanes.increment[p] : reeds.increment[p - 7]; }
    float wrongIncrement() const noexcept { return lanes.increment[OrganLanes::wrongLane]; }
};
} // namespace morvane
