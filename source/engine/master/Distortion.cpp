/*
 * Shapes one channel sample by sample: process picks a curve by type and drive, runs the shaped
 * value through a one-pole tone lowpass, then blends it with the dry input by mix. Bitcrush keeps
 * a sample-and-hold and a decaying peak; Blown Speaker keeps a dropout countdown fed by the
 * generator, which skipSilence advances as silent samples would. setTone reads sampleRate, so it
 * must follow prepare.
 */
#include "engine/master/Distortion.h"

#include "engine/blocks/EngineMath.h"
#include "engine/blocks/FastMath.h"

#include <algorithm>
#include <cmath>

namespace morvane
{
void Distortion::prepare (float newSampleRate, uint32_t seed) noexcept
{
    sampleRate = newSampleRate;
    heldSample = 0.0f;
    holdCounter = 0;
    dropoutCounter = 0;
    random.seed (seed);
}

void Distortion::setTone (float tone) noexcept
{
    toneCoefficient = std::exp (-twoPi * 700.0f * std::pow (24.0f, tone) / sampleRate);
}

float Distortion::process (float x, float drive, int type, float mix) noexcept
{
    const float d = drive;
    // k runs from 1 at drive 0 to 46 at drive 1.
    const float k = 45.0f * d * d + 1.0f;
    float y;

    switch (type)
    {
        case tube:
            // The offset nearly cancels tanh(0.25): silence stays (almost) silent while the
            // curve stays asymmetric.
            y = (fastTanh (k * x + 0.25f) - 0.2449f) * (1.0f / (2.2f * d + 1.0f));
            break;
        case tape:
        {
            const float f = (18.0f * d * d + 1.0f) * x;
            y = f / (std::abs (f) + 1.0f) * (1.0f / (1.6f * d + 1.0f));
            break;
        }
        case fuzz:
        {
            const float driven = 2.0f * k * x;
            const float v = driven > -1.0f ? std::min (driven, 1.0f) : -1.0f;
            y = (std::abs (v) * 0.45f * d + v * 0.7f) / (3.0f * d + 1.0f);
            break;
        }
        case wavefold:
            y = fastSin ((14.0f * d + 1.0f) * x * 1.5708f) / (2.5f * d + 1.0f);
            break;
        case bitcrush:
            y = processBitcrush (x, d);
            break;
        default:
            y = processBlownSpeaker (x, d, k);
            break;
    }

    toneState = (toneState - y) * toneCoefficient + y;
    // mix 0 returns x untouched; mix 1 returns only the filtered wet signal.
    return (toneState - x) * mix + x;
}

void Distortion::skipSilence (int numSamples, int type) noexcept
{
    // These characters keep no timing state, so silence moves nothing.
    if (type == tape || type == fuzz || type == wavefold)
        return;
    for (int i = 0; i < numSamples; ++i)
    {
        if (dropoutCounter > 0)
            --dropoutCounter;
        else
            random.next(); // a silent sample never starts a dropout, but it draws
    }
}

float Distortion::processBitcrush (float x, float d) noexcept
{
    ++holdCounter;
    // The cast truncates: drive 0 gives a period of 1 (a new hold every sample), drive 0.5 gives
    // 17, drive 1 gives 41.
    const int32_t holdPeriod = 1 - static_cast<int32_t> (-40.0f * std::pow (d, 1.3f));
    if (holdCounter >= holdPeriod)
    {
        heldSample = x;
        holdCounter = 0;
    }

    // Normalising by the decaying peak keeps the quantiser's steps relative to the signal.
    crushLevel = std::max (crushLevel * 0.9997f, std::abs (x)) + 0.00001f;
    // Steps per unit of peak: 16384 at drive 0, down to 2 at drive 1.
    const float q = std::pow (2.0f, 16.0f - 13.0f * std::pow (d, 0.55f) - 1.0f) * 0.5f;
    const float r = std::round (heldSample / crushLevel * q);
    return r / q * crushLevel;
}

float Distortion::processBlownSpeaker (float x, float d, float k) noexcept
{
    // Only the positive excursion is limited: a torn cone that cannot travel outwards.
    float y = std::min (0.55f, fastTanh (k * x * 1.5f));

    if (dropoutCounter > 0)
    {
        y *= 0.08f;
        --dropoutCounter;
    }
    else
    {
        const float u = random.nextFloat();
        // The odds grow with level and drive: at y 0.55 and drive 1 a dropout starts when u <
        // 0.0088.
        if (std::abs (y) * (d * 0.004f) * 4.0f > u)
        {
            const float u2 = random.nextFloat();
            // Dropouts last 20 to 319 samples.
            dropoutCounter = 20 - static_cast<int32_t> (u2 * -300.0f);
        }
    }

    return y / (1.8f * d + 1.0f);
}
} // namespace morvane
