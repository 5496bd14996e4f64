#include "engine/voice/PipeOrgan.h"

#include "engine/blocks/EngineMath.h"
#include "engine/blocks/FastMath.h"
#include "engine/blocks/PolyBlep.h"
#include "engine/voice/NoteSeed.h"

#include <algorithm>
#include <cmath>

namespace morvane
{
namespace
{
    constexpr float maxIncrement = 0.45f; // cycles per sample

    float wrapped (float phase) noexcept { return phase >= 1.0f ? phase - 1.0f : phase; }
} // namespace

void PipeOrgan::startNote (int note, float noteFrequency, float noteVelocity) noexcept
{
    const float sr = sampleRate;
    rng.seed (noteSeed (note, 0xEE9D33C3u));
    frequency = noteFrequency;
    time = 0.0f;
    velocity = noteVelocity;

    for (auto& pipe : pipes)
    {
        pipe.phase = rng.nextFloat();
        pipe.detune = 2.0f * rng.nextFloat() - 1.0f;
        pipe.sawPhase = rng.nextFloat();
    }

    wrongPhase = rng.nextFloat();
    sharp = rng.nextFloat() < 0.6f;
    wobblePhase = rng.nextFloat();
    wobbleRate = 1.5f * rng.nextFloat() + 5.2f;
    drift.restart();
    drift.increment = (0.3f * rng.nextFloat() + 0.35f) / sr;

    chiffTime = 0.0f;
    chiffFilter.resetState();
    windFilter.resetState();
    SvfCoefficients (chiffFilter, std::min (4.0f * noteFrequency, 8000.0f), 2.0f, sr);
    SvfCoefficients (windFilter, 2500.0f, 0.7f, sr);
}

void PipeOrgan::updateBlock (float organDement, float organStops, int blockLength) noexcept
{
    const float sr = sampleRate;
    const float dement = organDement;
    const float a = static_cast<float> (blockLength) / sr;
    const float blockStart = time;

    wobblePhase = wrapped (wobblePhase + a * wobbleRate);

    // The walk runs at the sample rate; only its value at the block start is used.
    const float w = drift.advance (rng);
    for (int i = 1; i < blockLength; ++i)
        drift.step (rng);

    // Cents: a wobble, a sag of up to 110 cents over 6 seconds, and a wander.
    const float wobble = std::sin (twoPi * wobblePhase);
    const float bend =
        wobble * (28.0f * dement + 3.0f) - 110.0f * dement * std::min (blockStart / 6.0f, 1.0f) + 55.0f * dement * w;

    for (int p = 0; p < 9; ++p)
    {
        auto& pipe = pipes[p];
        pipe.increment =
            std::min (std::exp2 ((38.0f * dement * pipe.detune + bend) / 1200.0f) * pipeFootage[p] * frequency / sr,
                      maxIncrement);
        pipe.gain = std::min (std::max ((organStops - pipeThreshold[p]) / 0.12f, 0.0f), 1.0f) * pipeLevel[p];
    }

    wrongIncrement = std::min (std::exp2 (bend / 1200.0f) * (sharp ? 1.0595f : 0.9439f) * frequency / sr, maxIncrement);
    wrongLevel = 0.35f * dement * dement;
    tremolo = 1.0f - (0.5f * wobble + 0.5f) * (0.22f * dement + 0.08f);
    time += a;
}

void PipeOrgan::render (float& left, float& right) noexcept
{
    // The flutes' and principals' harmonics come from one sine and cosine per pipe, all taken
    // at once with the dissonant pipe's sine in the last lane.
    constexpr int sinePipes = 7;
    float x[sinePipes + 1];
    for (int p = 0; p < sinePipes; ++p)
    {
        auto& pipe = pipes[p];
        pipe.phase = wrapped (pipe.phase + pipe.increment);
        x[p] = twoPi * pipe.phase;
    }
    wrongPhase = wrapped (wrongPhase + wrongIncrement);
    x[sinePipes] = twoPi * wrongPhase;
    double s[sinePipes + 1];
    double c[sinePipes + 1];
    fastSinCosLanes<sinePipes + 1> (x, s, c);

    float sumA = 0.0f; // even pipes
    float sumB = 0.0f; // odd pipes
    for (int p = 0; p < 9; ++p)
    {
        auto& pipe = pipes[p];
        if (pipe.gain < 0.001f)
        {
            if (pipeType[p] == 2)
                pipe.phase = wrapped (pipe.phase + pipe.increment);
            continue;
        }

        float y;
        if (pipeType[p] == 2)
            y = 0.6f * polyBlepSaw (pipe.sawPhase, pipe.increment);
        else if (pipeType[p] == 0)
            y = static_cast<float> (s[p] + 0.06 * (2.0 * s[p] * c[p]));
        else // sin 2x = 2 sin x cos x, sin 3x = sin x (3 - 4 sin^2 x)
            y = static_cast<float> (s[p] + 0.45 * (2.0 * s[p] * c[p]) + 0.22 * (s[p] * (3.0 - 4.0 * s[p] * s[p])));

        if (p % 2 == 0)
            sumA += pipe.gain * y;
        else
            sumB += pipe.gain * y;
    }

    const float wrong = static_cast<float> (s[sinePipes]) * wrongLevel;

    const float sr = sampleRate;
    float chiff = 0.0f;
    if (chiffTime < 0.08f * sr)
    {
        const float b = chiffFilter.tick (rng.nextBipolar()).band;
        chiff = fastExp (-chiffTime / (0.025f * sr)) * b * 0.5f * (0.5f * velocity + 0.5f);
        chiffTime += 1.0f;
    }

    const float wind = windFilter.tick (rng.nextBipolar()).high * 0.012f;

    // The ranks add up above the other sources; 0.38 on each side brings them to about 2 dB under the drone
    // at its default. The sides differ in their mix (the wrong note is softer on the right), not their trim.
    left = ((sumA + 0.35f * sumB + wrong) * tremolo + chiff + wind) * 0.38f;
    right = ((sumB + 0.35f * sumA + 0.6f * wrong) * tremolo + chiff + wind) * 0.38f;
}
} // namespace morvane
