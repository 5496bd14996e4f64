#include "engine/voice/StingSlot.h"

#include "engine/blocks/DoublePair.h"
#include "engine/blocks/EngineMath.h"
#include "engine/blocks/FastMath.h"
#include "engine/blocks/FloatQuad.h"
#include "engine/blocks/FloatSine.h"
#include "engine/blocks/LaneMath.h"
#include "engine/blocks/PolyBlep.h"
#include "engine/voice/NoteSeed.h"

#include <algorithm>
#include <cmath>

namespace morvane
{
namespace
{
    // Each stab of "Shriek Stabs" starts this many seconds after the previous one.
    constexpr float stabSpacing = 0.14f;

    // The partial bank runs ahead of the rest of a sting by up to this many samples.
    constexpr int bankChunk = 64;
    constexpr int bankQuads = 3;
    constexpr int bankLanes = 4 * bankQuads;
    static_assert (bankLanes >= StingSlot::numPartials);

    // Slam's chord after its first second, 0.8 semitone down.
    const float sunkDrop = fastExp2 (-0.8f / 12.0f);

    // The rates (per second) of each type's decays, in the order its render reads them.
    constexpr double ln2 = 0.69314718055994530942;
    constexpr double fallRates[4][StingSlot::numFalls] = {
        {70.0, 7.0, 2.4, 300.0, 1.8, 0.8 * ln2 / 12.0}, // Slam: click, pitch, body, attack, chord, sinking
        {},                                             // Shriek Stabs: each stab restarts its own
        {90.0, 1.3, 1.6, 0.8},                          // Sub Boom: click, body, rumble, sub (its pitch stays exact)
        {2.0, 25.0, 12.0, 6.0},                         // Metal Crash: hiss, hiss attack, pitch, ring
    };
} // namespace

void StingSlot::start (int note, float noteVelocity, int32_t stingType) noexcept
{
    active = true;
    elapsed = 0.0f;
    velocity = noteVelocity;
    type = std::clamp (stingType, int32_t{0}, int32_t{3});

    // The slot plays the same sound for the same note and type, whichever slot it is.
    const auto typeSalt = static_cast<uint32_t> (type + 100) * 0x9E3779B9u;
    rng.seed (noteSeed (note, typeSalt ^ 0x5BD1E995u));

    frequency = 440.0f * std::pow (2.0f, static_cast<float> (note - 24 - 69) / 12.0f);
    phase = 0.0f;

    for (auto& p : oscPhase)
        p = rng.nextFloat();
    for (auto& p : partialPhase)
        p = rng.nextFloat();
    for (int i = 0; i < StingSlot::numPartials; ++i)
    {
        const float a = rng.nextFloat();
        const float b = rng.nextFloat();
        const float c = rng.nextFloat();
        const float d = rng.nextFloat();
        partialRatio[i] = 1.0f + static_cast<float> (i) * (1.3f * a + 0.9f) + 0.4f * b;
        partialDecay[i] = (i < 4 ? 2.8f : 1.2f) * c + 0.25f;
        partialPan[i] = d;
    }

    for (int k = 0; k < numFalls; ++k)
    {
        fall[k] = 1.0;
        fallStep[k] = std::exp (-fallRates[type][k] / static_cast<double> (sampleRate));
    }
    for (int i = 0; i < numPartials; ++i)
    {
        partialFall[i] = 1.0;
        partialFallStep[i] = std::exp (-2.0 / (static_cast<double> (partialDecay[i]) * sampleRate));
    }

    for (auto& filter : filters)
        filter.resetState();
    SvfCoefficients (filters[0], 300.0f, 0.7f, sampleRate);
    SvfCoefficients (filters[2], 90.0f, 0.8f, sampleRate);
}

void StingSlot::render (float* left, float* right, int numSamples, float level) noexcept
{
    if (numSamples <= 0)
        return;

    const float gain = (velocity * 0.55f + 0.45f) * level;
    const bool withPartials = type != shriekStabs && type != subBoom;
    for (int start = 0; start < numSamples && active; start += bankChunk)
    {
        const int length = std::min (bankChunk, numSamples - start);
        float bankL[bankChunk];
        float bankR[bankChunk];
        if (withPartials)
            renderPartialBank (type == slam ? 0.35f : 1.0f, length, bankL, bankR);

        for (int i = 0; i < length && active; ++i)
        {
            const float t = elapsed / sampleRate;
            float outL = 0.0f;
            float outR = 0.0f;
            switch (type)
            {
                case slam:
                    renderSlam (t, bankL[i], bankR[i], outL, outR);
                    break;
                case shriekStabs:
                    renderShriekStabs (t, outL, outR);
                    break;
                case subBoom:
                    renderSubBoom (t, outL, outR);
                    break;
                default:
                    renderMetalCrash (bankL[i], bankR[i], outL, outR);
                    break;
            }

            const DoublePair bent = fastmath::tanhOfPair (DoublePair{2.2f * outL, 2.2f * outR});
            left[start + i] += static_cast<float> (bent[0]) * gain * 1.05f;
            right[start + i] += static_cast<float> (bent[1]) * gain * 1.05f;
            elapsed += 1.0f;
            for (int k = 0; k < numFalls; ++k)
                fall[k] *= fallStep[k];
            if (t > lengthSeconds)
                active = false;
        }
    }
}

float StingSlot::advanceBody (float hz) noexcept
{
    phase += hz / sampleRate;
    if (phase >= 1.0f)
        phase -= 1.0f;
    return fastSin (twoPi * phase);
}

void StingSlot::renderSlam (float t, float bankL, float bankR, float& outL, float& outR) noexcept
{
    const float click = 1.4f * fallAt (0) * filters[0].tick (rng.nextBipolar()).high;

    // A thump falling from 152 Hz to 32 Hz.
    const float body = fastTanh (2.5f * advanceBody (120.0f * fallAt (1) + 32.0f)) * fallAt (2) * 1.1f;

    // The chord sinks by 0.8 semitone over its first second.
    const float drop = t < 1.0f ? fallAt (5) : sunkDrop;
    // The first four saws a lane each, the fifth on its own; polyBlepSaw's values either way.
    const FloatQuad ratio = {1.0f, 1.0595f, 1.4142f, 1.4983f};
    FloatQuad phases = loadQuad (oscPhase);
    const FloatQuad s = polyBlepSawExactQuad (phases, frequency * ratio * drop / sampleRate);
    storeQuad (oscPhase, phases);
    const float s4 = polyBlepSaw (oscPhase[4], frequency * 2.1189f * drop / sampleRate);
    const float groupA = s[0] + s[2] + s4;
    const float groupB = s[1] + s[3];

    if (isControlSample())
    {
        const float cutoff = 7000.0f * std::exp (-3.5f * t) + 600.0f;
        SvfCoefficients (filters[3], cutoff, 1.2f, sampleRate);
        SvfCoefficients (filters[4], cutoff, 1.2f, sampleRate);
    }

    const float env = (1.0f - fallAt (3)) * fallAt (4) * 0.55f;
    const float lowA = filters[3].tick (groupA).low;
    const float lowB = filters[4].tick (groupB).low;

    outL = body + click + env * lowA + 0.4f * env * lowB + bankL;
    outR = body + click + env * lowB + 0.4f * env * lowA + bankR;
}

void StingSlot::renderShriekStabs (float t, float& outL, float& outR) noexcept
{
    // Seven stabs, each a little quieter, then a tail from 0.98 s.
    const auto a = static_cast<int32_t> (t / stabSpacing);
    float stab = 0.0f;
    if (a <= 6)
    {
        const float u = t - stabSpacing * static_cast<float> (a);
        stab = (1.0f - std::exp (-600.0f * u)) * std::exp (-10.0f * u) * (1.0f - 0.07f * static_cast<float> (a));
    }
    const float tail = t > 0.98f ? 0.25f * std::exp (-3.0f * (t - 0.98f)) : 0.0f;
    const float env = stab + tail;

    // A 7 Hz vibrato with a little jitter.
    const float jitter = rng.nextFloat();
    const float pitch = 1.0f + 0.012f * std::sin (43.9823f * t) + 0.004f * (2.0f * jitter - 1.0f);
    const FloatQuad ratio = {2.0f, 2.119f, 2.828f, 2.997f};
    FloatQuad phases = loadQuad (oscPhase);
    const FloatQuad s = polyBlepSawExactQuad (phases, frequency * ratio * pitch / sampleRate);
    storeQuad (oscPhase, phases);
    const float groupA = s[0] + s[2];
    const float groupB = s[1] + s[3];

    if (isControlSample())
    {
        SvfCoefficients (filters[3], 3200.0f, 1.8f, sampleRate);
        SvfCoefficients (filters[4], 2600.0f, 1.8f, sampleRate);
    }

    // The hiss goes through the band-passes with the saws, so only its band is heard.
    const float hiss = 0.25f * filters[0].tick (rng.nextBipolar()).high;
    const float bandA = filters[3].tick (groupA + hiss).band;
    const float bandB = filters[4].tick (groupB + hiss).band;

    outL = (1.4f * bandA + 0.25f * groupA) * env;
    outR = (1.4f * bandB + 0.25f * groupB) * env;
}

void StingSlot::renderSubBoom (float t, float& outL, float& outR) noexcept
{
    // Falling from 168 Hz to 28 Hz.
    const float body = fastTanh (3.0f * advanceBody (140.0f * std::exp (-4.0f * t) + 28.0f)) * fallAt (1) * 1.3f;
    const float click = 1.2f * fallAt (0) * filters[0].tick (rng.nextBipolar()).high;

    if (isControlSample())
        SvfCoefficients (filters[1], 7000.0f * std::exp (-5.0f * t) + 150.0f, 0.9f, sampleRate);

    const float rumble = 0.7f * fallAt (2) * filters[1].tick (rng.nextBipolar()).low;
    const float sub = 1.8f * fallAt (3) * filters[2].tick (rng.nextBipolar()).low;

    outL = click + body + rumble + sub;
    outR = click + body + 0.9f * rumble + sub;
}

void StingSlot::renderMetalCrash (float bankL, float bankR, float& outL, float& outR) noexcept
{
    const float hiss = (0.25f * fallAt (0) + 1.2f * fallAt (1)) * filters[0].tick (rng.nextBipolar()).high;

    const float ring = advanceBody (60.0f * fallAt (2) + 55.0f) * fallAt (3) * 0.7f;

    outL = 1.5f * bankL + hiss + ring;
    outR = 0.95f * hiss + 1.5f * bankR + ring;
}

void StingSlot::renderPartials (float t, float gain, float& outL, float& outR) noexcept
{
    static_assert (numPartials % 2 == 0);
    alignas (16) double power[numPartials]; // the envelope as a power of two; t / decay stays below 20
    for (int i = 0; i < numPartials; ++i)
        power[i] = static_cast<double> (-2.0f * t / partialDecay[i]) * fastmath::log2e;
    for (int i = 0; i < numPartials; i += 2)
        storePair (partialFall + i, fastmath::exp2OfPair (loadPair (power + i)));
    renderPartialBank (gain, 1, &outL, &outR);
}

void StingSlot::renderPartialBank (float gain, int numSamples, float* outL, float* outR) noexcept
{
    // Three quads of partials, two lanes spare and silent. The phases step in floats as one at a
    // time would; the sines are taken four to an instruction in floats.
    alignas (16) float phases[bankLanes] = {};
    alignas (16) float increment[bankLanes] = {};
    alignas (16) float divisor[bankLanes];
    alignas (16) float shareL[bankLanes] = {};
    alignas (16) float shareR[bankLanes] = {};
    alignas (16) double envelope[bankLanes] = {};
    alignas (16) double envelopeStep[bankLanes] = {};
    for (int i = 0; i < bankLanes; ++i)
        divisor[i] = 1.0f + 0.35f * static_cast<float> (i);
    for (int i = 0; i < numPartials; ++i)
    {
        const float f = frequency * 0.5f * partialRatio[i];
        // Above 0.45 x the rate a partial would alias: it stays silent and its phase holds.
        const bool audible = !(f > 0.45f * sampleRate);
        phases[i] = partialPhase[i];
        increment[i] = audible ? f / sampleRate : 0.0f;
        shareL[i] = audible ? 1.0f - partialPan[i] : 0.0f;
        shareR[i] = audible ? partialPan[i] : 0.0f;
        envelope[i] = partialFall[i];
        envelopeStep[i] = partialFallStep[i];
    }

    FloatQuad ph[bankQuads], inc[bankQuads], div[bankQuads], wL[bankQuads], wR[bankQuads];
    DoublePair env[2 * bankQuads], fallStepPair[2 * bankQuads];
    for (int q = 0; q < bankQuads; ++q)
    {
        ph[q] = loadQuad (phases + 4 * q);
        inc[q] = loadQuad (increment + 4 * q);
        div[q] = loadQuad (divisor + 4 * q);
        wL[q] = loadQuad (shareL + 4 * q);
        wR[q] = loadQuad (shareR + 4 * q);
    }
    for (int h = 0; h < 2 * bankQuads; ++h)
    {
        env[h] = loadPair (envelope + 2 * h);
        fallStepPair[h] = loadPair (envelopeStep + 2 * h);
    }

    for (int n = 0; n < numSamples; ++n)
    {
        FloatQuad sumL = {};
        FloatQuad sumR = {};
        for (int q = 0; q < bankQuads; ++q)
        {
            ph[q] = wrappedQuad (ph[q] + inc[q]);
            const FloatQuad angle = twoPi * ph[q];
            const FloatQuad s = sinOfAngleQuad (angle);
            const FloatQuad e = joinLanes (env[2 * q], env[2 * q + 1]);
            env[2 * q] *= fallStepPair[2 * q];
            env[2 * q + 1] *= fallStepPair[2 * q + 1];
            const FloatQuad v = s * e / div[q] * gain * 0.5f;
            sumL += wL[q] * v;
            sumR += wR[q] * v;
        }
        outL[n] = (sumL[0] + sumL[1]) + (sumL[2] + sumL[3]);
        outR[n] = (sumR[0] + sumR[1]) + (sumR[2] + sumR[3]);
    }

    for (int q = 0; q < bankQuads; ++q)
        storeQuad (phases + 4 * q, ph[q]);
    for (int h = 0; h < 2 * bankQuads; ++h)
        storePair (envelope + 2 * h, env[h]);
    for (int i = 0; i < numPartials; ++i)
    {
        partialPhase[i] = phases[i];
        partialFall[i] = envelope[i];
    }
}
} // namespace morvane
