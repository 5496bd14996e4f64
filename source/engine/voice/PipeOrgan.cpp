#include "engine/voice/PipeOrgan.h"

#include "engine/blocks/DoublePair.h"
#include "engine/blocks/EngineMath.h"
#include "engine/blocks/FastMath.h"
#include "engine/voice/NoteSeed.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace morvane
{
namespace
{
    constexpr float maxIncrement = 0.45f; // cycles per sample

    float wrapped (float phase) noexcept { return phase >= 1.0f ? phase - 1.0f : phase; }

    float horizontalSum (FloatQuad v) noexcept { return (v[0] + v[1]) + (v[2] + v[3]); }

    // The chiff's decay, 1/e in 25 ms.
    double chiffDecayAt (double samples, double sampleRate) noexcept
    {
        return std::exp (-samples / (0.025 * sampleRate));
    }
} // namespace

void PipeOrgan::startNote (int note, float noteFrequency, float noteVelocity) noexcept
{
    const float sr = sampleRate;
    rng.seed (noteSeed (note, 0xEE9D33C3u));
    frequency = noteFrequency;
    time = 0.0f;
    velocity = noteVelocity;

    for (int p = 0; p < 9; ++p)
    {
        const float phase = rng.nextFloat();
        pipes[p].detune = 2.0f * rng.nextFloat() - 1.0f;
        const float sawPhase = rng.nextFloat();
        if (p < 7)
        {
            lanes.phase[p] = phase; // a sine pipe has no use for its saw phase
        }
        else
        {
            reeds.phase.setLane (p - 7, phase);
            reeds.sawPhase.setLane (p - 7, sawPhase);
        }
    }

    lanes.phase[OrganLanes::wrongLane] = rng.nextFloat();
    sharp = rng.nextFloat() < 0.6f;
    wobblePhase = rng.nextFloat();
    wobbleRate = 1.5f * rng.nextFloat() + 5.2f;
    drift.restart();
    drift.increment = (0.3f * rng.nextFloat() + 0.35f) / sr;

    chiffTime = 0.0f;
    chiffDecay = 1.0;
    chiffStep = chiffDecayAt (1.0, sr);
    weightedStops = std::numeric_limits<float>::quiet_NaN(); // forces the first block to weigh the ranks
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
    const float wobble = fastSin (twoPi * wobblePhase);
    const float bend =
        wobble * (28.0f * dement + 3.0f) - 110.0f * dement * std::min (blockStart / 6.0f, 1.0f) + 55.0f * dement * w;

    // Every pipe's power of two, two at a time (all within an octave), in the order of the lanes:
    // pipes 0 to 6 and the dissonant pipe, then the reeds and two spare lanes.
    constexpr int wrong = OrganLanes::wrongLane;
    alignas (16) double octaves[12] = {};
    alignas (16) float multiple[12] = {};
    for (int p = 0; p < 9; ++p)
    {
        const int lane = p < 7 ? p : p + 1;
        octaves[lane] = static_cast<double> ((38.0f * dement * pipes[p].detune + bend) / 1200.0f);
        multiple[lane] = pipeFootage[p];
    }
    octaves[wrong] = static_cast<double> (bend / 1200.0f);
    multiple[wrong] = sharp ? 1.0595f : 0.9439f;
    multiple[10] = 1.0f;
    multiple[11] = 1.0f;
    alignas (16) float ratios[12];
    for (int i = 0; i < 12; i += 2)
    {
        const DoublePair ratio = fastmath::exp2OfPair (loadPair (octaves + i));
        ratios[i] = static_cast<float> (ratio[0]);
        ratios[i + 1] = static_cast<float> (ratio[1]);
    }
    FloatQuad increments[3];
    for (int j = 0; j < 3; ++j)
    {
        const FloatQuad increment = loadQuad (ratios + 4 * j) * loadQuad (multiple + 4 * j) * frequency / sr;
        increments[j] = selectQuad (maxIncrement < increment, splatQuad (maxIncrement), increment);
    }
    storeQuad (lanes.increment, increments[0]);
    storeQuad (lanes.increment + 4, increments[1]);
    reeds.increment = increments[2];

    // The ranks' gains and sides change only with the stops, the wrong pipe's level with the dementia.
    if (organStops != weightedStops || dement != weightedDement)
    {
        weightedStops = organStops;
        weightedDement = dement;
        for (int p = 0; p < 9; ++p)
        {
            auto& pipe = pipes[p];
            pipe.gain = std::min (std::max ((organStops - pipeThreshold[p]) / 0.12f, 0.0f), 1.0f) * pipeLevel[p];

            // Even pipes into the left, odd into the right, each with 0.35 of it on the other side.
            const float sounding = pipe.gain < 0.001f ? 0.0f : pipe.gain;
            const float near = sounding;
            const float far = 0.35f * sounding;
            if (p < 7)
            {
                lanes.second[p] = pipeType[p] == 0 ? 0.06f : 0.45f;
                lanes.third[p] = pipeType[p] == 0 ? 0.0f : 0.22f;
                lanes.left[p] = p % 2 == 0 ? near : far;
                lanes.right[p] = p % 2 == 0 ? far : near;
            }
            else
            {
                const int lane = p - 7;
                reeds.left.setLane (lane, 0.6f * (p % 2 == 0 ? near : far));
                reeds.right.setLane (lane, 0.6f * (p % 2 == 0 ? far : near));
                reeds.sounding.setLane (lane, sounding > 0.0f ? -1 : 0);
            }
        }
        wrongLevel = 0.35f * dement * dement;
        lanes.left[wrong] = wrongLevel; // the wrong note is softer on the right
        lanes.right[wrong] = 0.6f * wrongLevel;
    }

    tremolo = 1.0f - (0.5f * wobble + 0.5f) * (0.22f * dement + 0.08f);
    time += a;

    if (chiffTime < 0.08f * sr)
    {
        chiffDecay = chiffDecayAt (chiffTime, sr);
    }
}

void PipeOrgan::render (float& left, float& right) noexcept
{
    // The flutes' and principals' harmonics from one sine and cosine per pipe: sin 2x = 2 sin x
    // cos x, sin 3x = sin x (3 - 4 sin^2 x).
    FloatQuad sumL = splatQuad (0.0f);
    FloatQuad sumR = splatQuad (0.0f);
    for (int j = 0; j < OrganLanes::size; j += 4)
    {
        const FloatQuad phase = wrappedQuad (loadQuad (lanes.phase + j) + loadQuad (lanes.increment + j));
        storeQuad (lanes.phase + j, phase);
        FloatQuad s, c;
        sinCosQuad (twoPi * phase, s, c);
        const FloatQuad y =
            s + loadQuad (lanes.second + j) * (2.0f * s * c) + loadQuad (lanes.third + j) * (s * (3.0f - 4.0f * s * s));
        sumL += loadQuad (lanes.left + j) * y;
        sumR += loadQuad (lanes.right + j) * y;
    }

    FloatQuad sawPhase = reeds.sawPhase;
    const FloatQuad saw = polyBlepSawQuad (sawPhase, reeds.increment);
    reeds.sawPhase = selectQuad (reeds.sounding, sawPhase, reeds.sawPhase);
    reeds.phase = selectQuad (reeds.sounding, reeds.phase, wrappedQuad (reeds.phase + reeds.increment));
    sumL += reeds.left * saw;
    sumR += reeds.right * saw;

    const float sr = sampleRate;
    float chiff = 0.0f;
    if (chiffTime < 0.08f * sr)
    {
        const float b = chiffFilter.tick (rng.nextBipolar()).band;
        chiff = static_cast<float> (chiffDecay) * b * 0.5f * (0.5f * velocity + 0.5f);
        chiffDecay *= chiffStep;
        chiffTime += 1.0f;
    }

    const float wind = windFilter.tick (rng.nextBipolar()).high * 0.012f;

    // The ranks add up above the other sources; 0.38 on each side brings them to about 2 dB under the drone
    // at its default. The sides differ in their mix, not their trim.
    left = (horizontalSum (sumL) * tremolo + chiff + wind) * 0.38f;
    right = (horizontalSum (sumR) * tremolo + chiff + wind) * 0.38f;
}
} // namespace morvane
