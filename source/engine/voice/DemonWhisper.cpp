#include "engine/voice/DemonWhisper.h"

#include "engine/blocks/EngineMath.h"
#include "engine/blocks/FastMath.h"
#include "engine/blocks/PolyBlep.h"
#include "engine/voice/NoteSeed.h"

#include <algorithm>
#include <cmath>

namespace morvane
{
void DemonWhisper::startNote (int note, float frequency) noexcept
{
    rng.seed (noteSeed (note, 0x67BF1AE7u));
    sawPhase = 0.0f;
    fry = false;
    jitter = 0.0f;
    pitch = std::max (0.5f * frequency, 35.0f);
    formantScale = std::pow (frequency / 130.0f, 0.12f);
    // Every note begins with a short silent syllable; formants and filter states glide on from before.
    for (auto& bank : banks)
    {
        bank.time = 0.0f;
        bank.length = 0.2f * rng.nextFloat() + 0.05f;
        bank.amp = 0.0f;
    }
}

void DemonWhisper::updateBlock (float whisperDemon, float airMotion) noexcept
{
    const float glide = 0.5f * airMotion + 0.25f;
    const float shift = (1.0f - 0.42f * whisperDemon) * formantScale;
    for (auto& bank : banks)
    {
        for (int i = 0; i < 3; ++i)
        {
            bank.current[i] += (bank.target[i] - bank.current[i]) * glide;
            SvfCoefficients (bank.formants[i], bank.current[i] * shift, 9.0f + 3.0f * static_cast<float> (i),
                             sampleRate);
        }
    }
    pitchWobble.coefficient = OnePole::coefficientFor (60.0f, sampleRate);
    SvfCoefficients (hissFilter, 5500.0f, 0.8f, sampleRate);
}

void DemonWhisper::render (float airMotion, float whisperDemon, float& left, float& right) noexcept
{
    const float sr = sampleRate;
    const float demon = whisperDemon;

    jitter = 0.999f * jitter + 0.001f * rng.nextBipolar();
    pitchWobble.step (rng.nextBipolar());

    const float increment = (8.0f * jitter + 1.0f + 0.6f * pitchWobble.state) * pitch / sr;
    const float before = sawPhase;
    const float s = polyBlepSaw (sawPhase, increment);
    if (before > sawPhase)
        fry = !fry;

    const float voiced = s * (fry ? 1.0f : 0.45f) * demon * 1.6f;
    const float noiseMix = 1.0f - 0.4f * demon;

    left = 0.0f;
    right = 0.0f;
    for (auto& bank : banks)
    {
        bank.time += 1.0f / sr;
        if (bank.time >= bank.length)
            nextSyllable (bank, airMotion);

        const float env = std::pow (std::max (fastSin (pi * bank.time / bank.length), 0.0f), 0.8f) * bank.amp;
        const float e = (0.65f * env / std::max (bank.amp, 0.05f) + 0.35f) * voiced + noiseMix * rng.nextBipolar();
        const float b1 = bank.formants[0].tick (e).band;
        const float b2 = bank.formants[1].tick (e).band;
        const float b3 = bank.formants[2].tick (e).band;
        const float vowel = b1 + 0.7f * b2 + 0.45f * b3;

        bank.rasp *= 0.9985f;
        const float hiss = hissFilter.tick (rng.nextBipolar()).high; // shared: ticks once per bank

        const float t = hiss * bank.rasp * 0.8f + vowel * env;
        left += (1.0f - bank.pan) * t;
        right += bank.pan * t;
    }
    left *= 0.95f;
    right *= 0.95f;
}

void DemonWhisper::nextSyllable (WhisperBank& bank, float airMotion) noexcept
{
    bank.time = 0.0f;
    bank.length = (1.4f - 0.8f * airMotion) * (0.3f * rng.nextFloat() + 0.07f);

    const bool silent = rng.nextFloat() < 0.22f;
    bank.amp = silent ? 0.0f : 0.65f * rng.nextFloat() + 0.35f;

    const int vowel = static_cast<int> (7.0f * rng.nextFloat()) % 7;
    for (int i = 0; i < 3; ++i)
        bank.target[i] = (0.2f * rng.nextFloat() + 0.9f) * vowelFormants[vowel][i];

    bank.pan = 0.8f * rng.nextFloat() + 0.1f;

    if (!silent && rng.nextFloat() < 0.45f)
        bank.rasp = 0.4f * rng.nextFloat() + 0.6f;
}
} // namespace morvane
