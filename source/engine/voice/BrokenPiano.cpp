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
        lanes.lowpassState[i] = 0.0f;
        lanes.allpassIn[i] = 0.0f;
        lanes.allpassOut[i] = 0.0f;
        s.muted = i > 0 && p.nextFloat() < 0.35f * b;

        const float fs = f0 * std::exp2 (((2.0f * p.nextFloat() - 1.0f) * b * 3.0f + o * spread) / 1200.0f);
        s.damping = std::clamp (0.28f * b + 0.06f + (dead ? 0.35f : 0.0f) + 0.18f * std::max (1.0f - fs / 700.0f, 0.0f),
                                0.0f, 0.88f);
        s.allpass = -std::clamp (0.45f * b + 0.12f, 0.0f, 0.8f) * std::clamp (fs / 1200.0f, 0.2f, 1.0f);
        // The lowpass's and the allpass's own delays come off the loop, so it sounds at fs.
        s.delay = std::max (sr / fs - s.damping / (1.0f - s.damping) - (1.0f - s.allpass) / (1.0f + s.allpass), 2.0f);
        s.gain = std::pow (10.0f, -3.0f / (decayTime * fs)); // 60 dB down after decayTime
        s.pan = 0.5f + 0.12f * o;

        lanes.readDelay[i] = std::min (s.delay > 1.0f ? s.delay : 1.0f, static_cast<float> (s.line.mask - 2));
        lanes.gain[i] = s.gain;
        lanes.damping[i] = s.damping;
        lanes.undamped[i] = 1.0f - s.damping;
        lanes.allpass[i] = s.allpass;
        lanes.heard[i] = s.muted ? 0.0f : 1.0f;
        lanes.leftShare[i] = s.muted ? 0.0f : 1.0f - s.pan;
        lanes.rightShare[i] = s.muted ? 0.0f : s.pan;
    }
    // A string past the count is not heard; it rings on unseen and is cleared when a note uses it.
    for (int32_t i = stringCount; i < PianoStringLanes::lanes; ++i)
        lanes.heard[i] = lanes.leftShare[i] = lanes.rightShare[i] = 0.0f;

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
    bodyResonances.resetState();
    const struct
    {
        float hz, q;
    } resonances[3] = {{240.0f, 1.1f}, {95.0f, 1.3f}, {900.0f, 0.8f}};
    for (int i = 0; i < 3; ++i)
    {
        Svf tuned;
        SvfCoefficients (tuned, resonances[i].hz, resonances[i].q, sr);
        bodyResonances.setLane (i, tuned);
    }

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

    // Each loop's read at its held delay, as DelayLine::read interpolates it; all three, so the
    // loop unrolls (a third string not in use is read, not heard, and never written).
    alignas (16) float read[PianoStringLanes::lanes] = {};
    for (int32_t i = 0; i < 3; ++i)
    {
        const auto& line = pianoStrings[i].line;
        float pos = static_cast<float> (line.writeIndex) - lanes.readDelay[i];
        if (pos < 0.0f)
            pos += static_cast<float> (line.mask + 1);
        const auto at = static_cast<int32_t> (pos);
        const float frac = pos - static_cast<float> (at);
        const float a = line.buffer[static_cast<size_t> (at & line.mask)];
        const float b = line.buffer[static_cast<size_t> ((at + 1) & line.mask)];
        read[i] = a + (b - a) * frac;
    }

    // The loss lowpass and the dispersion allpass of every string at once.
    const FloatQuad damping = loadQuad (lanes.damping);
    const FloatQuad allpass = loadQuad (lanes.allpass);
    const FloatQuad lowpass = loadQuad (read) * loadQuad (lanes.undamped) + damping * loadQuad (lanes.lowpassState);
    const FloatQuad y = allpass * lowpass + loadQuad (lanes.allpassIn) - allpass * loadQuad (lanes.allpassOut);
    storeQuad (lanes.lowpassState, lowpass);
    storeQuad (lanes.allpassIn, lowpass);
    storeQuad (lanes.allpassOut, y);
    const FloatQuad fedBack = splatQuad (excitation) + y * loadQuad (lanes.gain);
    pianoStrings[0].line.write (fedBack[0]);
    pianoStrings[1].line.write (fedBack[1]);
    if (stringCount == 3)
        pianoStrings[2].line.write (fedBack[2]);

    // Summed string by string, a muted one adding an exact 0.
    const FloatQuad heard = y * loadQuad (lanes.heard);
    const FloatQuad towardLeft = loadQuad (lanes.leftShare) * y;
    const FloatQuad towardRight = loadQuad (lanes.rightShare) * y;
    const float s = heard[0] + heard[1] + heard[2];
    const float sL = towardLeft[0] + towardLeft[1] + towardLeft[2];
    const float sR = towardRight[0] + towardRight[1] + towardRight[2];

    const FloatQuad band = bodyResonances.tick (splatQuad (s)).band;
    const float body = 0.8f * s + 0.3f * band[0] + 0.35f * band[1] + 0.15f * band[2];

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
