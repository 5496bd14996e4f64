#include "engine/voice/TwistedStrings.h"

#include "engine/blocks/EngineMath.h"
#include "engine/blocks/PolyBlep.h"
#include "engine/voice/NoteSeed.h"

#include <algorithm>
#include <cmath>

namespace morvane
{
namespace
{
    constexpr float maxIncrement = 0.45f; // cycles per sample

    float smoothstep (float l) noexcept { return (3.0f - 2.0f * l) * l * l; }

    float wrapped (float phase) noexcept { return phase >= 1.0f ? phase - 1.0f : phase; }
} // namespace

float stringBody (Svf bank[5], float x) noexcept
{
    float y = 0.35f * x;
    for (int j = 0; j < 5; ++j)
        y += stringBodyMix[j] * bank[j].tick (x).band;
    return y;
}

void TwistedStrings::startNote (int note, float noteFrequency, float noteVelocity) noexcept
{
    const float sr = sampleRate;
    rng.seed (noteSeed (note, 0x4CC48908u));
    frequency = noteFrequency;
    time = 0.0f;
    velocity = noteVelocity;
    bodyRegister = note < 43 ? 0.5f : (note < 55 ? 0.72f : 1.0f);

    for (int i = 0; i < 10; ++i)
    {
        auto& p = partials[i];
        p.phase = rng.nextFloat();
        p.detune = 2.0f * rng.nextFloat() - 1.0f;
        p.vibratoRate = 1.4f * rng.nextFloat() + 4.8f;
        p.vibratoPhase = rng.nextFloat();
        p.vibratoDepth = 7.0f * rng.nextFloat() + 8.0f;
        p.vibratoDelay = 0.4f * rng.nextFloat() + 0.18f;
        p.onsetDelay = 0.03f * rng.nextFloat();
        p.attackTime = 0.12f * rng.nextFloat() + 0.07f;
        p.pan = static_cast<float> (i % 8) / 7.0f * 0.76f + 0.12f;
        p.drift.restart();
        p.drift.increment = (0.25f * rng.nextFloat() + 0.08f) / sr;
        p.increment = noteFrequency / sr;
        p.gain = 0.0f;
    }

    tremoloPhase = rng.nextFloat();

    for (auto* filter : {&toneL, &toneR, &edgeL, &edgeR, &bowFilter})
        filter->resetState();
    for (int j = 0; j < 5; ++j)
    {
        bodyA[j].resetState();
        bodyB[j].resetState();
    }

    // The body, the edge and the bow filter keep their tuning for the whole note.
    for (int j = 0; j < 5; ++j)
    {
        const float w = std::min ((j < 3 ? bodyRegister : 0.2f * bodyRegister + 0.8f) * stringBodyHz[j], 0.45f * sr);
        SvfCoefficients (bodyA[j], w, stringBodyQ[j], sr);
        SvfCoefficients (bodyB[j], 1.03f * w, stringBodyQ[j], sr);
    }
    SvfCoefficients (edgeL, 2800.0f, 0.7f, sr);
    SvfCoefficients (edgeR, 2800.0f, 0.7f, sr);
    SvfCoefficients (bowFilter, std::min (6.0f * frequency, 7000.0f), 1.2f, sr);
}

void TwistedStrings::updateBlock (float symphonyTwist, int blockLength) noexcept
{
    const float sr = sampleRate;
    const float x = symphonyTwist;
    const float a = static_cast<float> (blockLength) / sr;
    const float t = time;

    const float vibratoFactor = (1.0f - 0.45f * x) * a;
    const float vibratoScale = 2.2f * x + 1.0f;
    const float spread = 38.0f * x + 3.0f;
    const float sag = 180.0f * x * std::min (t / 7.0f, 1.0f);

    for (int i = 0; i < 10; ++i)
    {
        auto& p = partials[i];
        p.vibratoPhase = wrapped (p.vibratoPhase + vibratoFactor * p.vibratoRate);

        // The walk runs at the sample rate; only its value at the block start is used.
        const float d = p.drift.advance (rng);
        for (int k = 1; k < blockLength; ++k)
            p.drift.step (rng);

        const float vib = smoothstep (std::clamp ((t - p.vibratoDelay) / 0.45f, 0.0f, 1.0f));
        // The ensemble spreads, wanders and sags as the note is held.
        const float cents = std::sin (twoPi * p.vibratoPhase) * p.vibratoDepth * vibratoScale * vib +
                            spread * p.detune + 110.0f * x * d - sag * (0.4f * std::abs (p.detune) + 0.6f);
        const float m = i < 8 ? 1.0f : (i == 8 ? 1.0595f : 1.4142f);
        p.increment = std::min (std::exp2 (cents / 1200.0f) * m * frequency / sr, maxIncrement);

        const float env = smoothstep (std::clamp ((t - p.onsetDelay) / p.attackTime, 0.0f, 1.0f));
        p.gain = i < 8 ? env : env * x * x * 0.5f;
    }

    // The tone opens within the first tenths of a second.
    const float fc = std::min (((1.0f - std::exp (-t / 0.07f)) * 6500.0f * (0.45f * velocity + 0.55f) + 1400.0f) *
                                   (0.3f * x + 0.85f),
                               0.45f * sr);
    SvfCoefficients (toneL, fc, 0.7f, sr);
    SvfCoefficients (toneR, fc, 0.7f, sr);

    bowNoise = 0.07f * x + 0.02f;
    screech = 0.9f * x;
    tremoloPhase = wrapped (tremoloPhase + 11.0f * a);
    time += a;
    tremolo = 1.0f - (0.5f * std::sin (twoPi * tremoloPhase) + 0.5f) * 0.55f * std::pow (x, 1.5f);
}

void TwistedStrings::render (float& left, float& right) noexcept
{
    float sumL = 0.0f;
    float sumR = 0.0f;
    float bowSum = 0.0f;
    for (auto& p : partials)
    {
        if (p.gain < 0.0005f)
        {
            p.phase = wrapped (p.phase + p.increment);
            continue;
        }
        const float y = polyBlepSaw (p.phase, p.increment);
        sumL += (1.0f - p.pan) * p.gain * y;
        sumR += p.pan * p.gain * y;
        if (p.phase < 0.12f)
            bowSum += p.gain; // the bow scrapes at the start of every cycle
    }

    const float bow = bowFilter.tick (rng.nextBipolar()).band * bowSum * bowNoise;
    const float l = toneL.tick (bow + sumL).low;
    const float r = toneR.tick (bow + sumR).low;
    const float bl = stringBody (bodyA, l);
    const float br = stringBody (bodyB, r);

    // The players add up well above the other sources; 0.21 on each side brings them down to about the
    // drone's loudness at its default (within 2 dB at middle C).
    left = tremolo * (edgeL.tick (bl).high * screech * 1.6f + bl) * 0.21f;
    right = tremolo * (edgeR.tick (br).high * screech * 1.6f + br) * 0.21f;
}
} // namespace morvane
