#include "engine/voice/BrokenPiano.h"

#include "engine/blocks/EngineMath.h"
#include "engine/blocks/FastMath.h"
#include "engine/voice/NoteSeed.h"

#include <algorithm>
#include <cmath>

namespace morvane
{
namespace
{
    constexpr float stringOffsets[3] = {0.0f, 1.0f, -1.0f};
}

void BrokenPiano::prepare (float rate)
{
    sampleRate = rate;
    for (auto& s : pianoStrings)
        s.line.allocate (static_cast<int32_t> (rate / 20.0f) + 16);
}

void BrokenPiano::startNote (int note, float frequency, float velocity, float pianoBreak) noexcept
{
    const float b = pianoBreak;
    const float v = velocity;
    const float sr = sampleRate;
    Xorshift32 p;
    p.seed (noteSeed (note, 0x97B3D366u));

    const float f0 = frequency * std::exp2 ((2.0f * p.nextFloat() - 1.0f) * b * 42.0f / 1200.0f);
    dead = p.nextFloat() < 0.18f * b;
    grit = b * b * (0.45f * p.nextFloat() + 0.15f);
    const float spread = (12.0f * p.nextFloat() + 6.0f) * b + 0.5f;

    float decayTime = (1.0f - 0.4f * b) * std::min (std::max (std::pow (261.6f / f0, 0.55f) * 7.5f, 0.35f), 22.0f);
    if (dead)
        decayTime *= 0.05f;

    stringCount = note >= 34 ? 3 : 2;
    for (int32_t i = 0; i < stringCount; ++i)
    {
        auto& s = pianoStrings[i];
        const float o = stringOffsets[i];
        s.line.clear();
        s.lowpassState = 0.0f;
        s.allpassIn = 0.0f;
        s.allpassOut = 0.0f;
        s.muted = i > 0 && p.nextFloat() < 0.35f * b;

        const float fs = f0 * std::exp2 (((2.0f * p.nextFloat() - 1.0f) * b * 3.0f + o * spread) / 1200.0f);
        s.damping = std::clamp (0.28f * b + 0.06f + (dead ? 0.35f : 0.0f) + 0.18f * std::max (1.0f - fs / 700.0f, 0.0f),
                                0.0f, 0.88f);
        s.allpass = -std::clamp (0.45f * b + 0.12f, 0.0f, 0.8f) * std::clamp (fs / 1200.0f, 0.2f, 1.0f);
        // The lowpass's and the allpass's own delays come off the loop, so it sounds at fs.
        s.delay = std::max (sr / fs - s.damping / (1.0f - s.damping) - (1.0f - s.allpass) / (1.0f + s.allpass), 2.0f);
        s.gain = std::pow (10.0f, -3.0f / (decayTime * fs)); // 60 dB down after decayTime
        s.pan = 0.5f + 0.12f * o;
    }

    hammerLength = std::max ((0.0042f - 0.0026f * v) * sr, 8.0f);
    hammerTime = 0.0f;
    hammerAmp = (0.75f * v + 0.25f) * 0.55f;
    hammerFilter.resetState();
    SvfCoefficients (hammerFilter, (1.0f - 0.3f * b) * 7000.0f * v * v + 450.0f, 0.7f, sr);

    clunkTime = 0.0f;
    clunkGain = (0.6f * v + 0.4f) * (dead ? 0.6f : 0.12f);
    clunkPhase = 0.0f;
    clunkFilter.resetState();
    SvfCoefficients (clunkFilter, 2500.0f, 0.7f, sr);
    body95.resetState();
    SvfCoefficients (body95, 95.0f, 1.3f, sr);
    body240.resetState();
    SvfCoefficients (body240, 240.0f, 1.1f, sr);
    body900.resetState();
    SvfCoefficients (body900, 900.0f, 0.8f, sr);

    pan = std::clamp (static_cast<float> (note - 21) / 87.0f, 0.0f, 1.0f) * 0.56f + 0.22f;
}

void BrokenPiano::render (Xorshift32& voiceRng, float& left, float& right) noexcept
{
    const float sr = sampleRate;

    float x = 0.0f;
    if (hammerTime < hammerLength)
    {
        const float c = fastSin (pi * hammerTime / hammerLength);
        const float l = hammerFilter.tick (voiceRng.nextBipolar()).low;
        x = (0.6f * l + c) * c * hammerAmp;
        hammerTime += 1.0f;
    }

    const float excitation = x / static_cast<float> (stringCount);
    float s = 0.0f;
    float sL = 0.0f;
    float sR = 0.0f;
    for (int32_t i = 0; i < stringCount; ++i)
    {
        auto& str = pianoStrings[i];
        const float r = str.line.read (str.delay);
        str.lowpassState = r * (1.0f - str.damping) + str.damping * str.lowpassState;
        const float y = str.allpass * str.lowpassState + str.allpassIn - str.allpass * str.allpassOut;
        str.allpassIn = str.lowpassState;
        str.allpassOut = y;
        str.line.write (excitation + y * str.gain);
        if (!str.muted)
        {
            s += y;
            sL += (1.0f - str.pan) * y;
            sR += str.pan * y;
        }
    }

    const float body =
        0.8f * s + 0.3f * body240.tick (s).band + 0.35f * body95.tick (s).band + 0.15f * body900.tick (s).band;

    const float r = voiceRng.nextBipolar();
    float d = body * (1.0f + r * grit) + 2.0f * r * grit * std::max (std::abs (s) - 0.08f, 0.0f);

    if (clunkTime < 0.06f * sr)
    {
        const float u = -clunkTime / sr;
        clunkPhase += (60.0f * fastExp (60.0f * u) + 85.0f) / sr; // a knock falling from 145 toward 85 Hz
        const float h = clunkFilter.tick (voiceRng.nextBipolar()).high;
        d += (fastSin (twoPi * clunkPhase) * fastExp (45.0f * u) + 0.5f * fastExp (400.0f * u) * h) * clunkGain;
        clunkTime += 1.0f;
    }

    // Output trims, part of the voicing: they lift the quiet string loops to the other sources' loudness
    // (at middle C a note at level 1 sits about 5 dB under the drone at its default). The right trim is the
    // larger, so the keys panned right, the high ones, come out louder than the low ones.
    const float side = 0.15f * (sL - sR);
    left = ((1.0f - pan) * d + side) * 4.4f;
    right = (pan * d - side) * 6.0f;
}
} // namespace morvane
