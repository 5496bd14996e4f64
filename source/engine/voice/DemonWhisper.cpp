/*
 * Renders a whispering voice in which a saw, with a fry toggle, and noise excite two banks of
 * three formant filters, each bank running its own syllables. startNote seeds the generator from
 * the note and opens each bank with a silent syllable. updateBlock glides the formants toward
 * their targets once per block and rebuilds a filter's coefficients only when its cut-off or the
 * rate changes. render takes every random draw in a fixed order and mixes the two banks to stereo.
 * nextSyllable picks a bank's next length, loudness, vowel, pan and rasp.
 */
#include "engine/voice/DemonWhisper.h"

#include "engine/blocks/DoublePair.h"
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
    // powf (x, 0.8f) of lanes 0 and 1, x in [0, 1], rounded once from double: the library's float
    // nearly always, one float step from it at most. Lanes 2 and 3 come out 0.
    FloatQuad powerFourFifths (FloatQuad x) noexcept
    {
        return joinLanes (fastmath::powOfPair (lowLanes (x), static_cast<double> (0.8f)));
    }

    const FloatQuad vowelWeights = {1.0f, 0.7f, 0.45f, 0.0f};
} // namespace

void DemonWhisper::startNote (int note, float frequency) noexcept
{
    rng.seed (noteSeed (note, 0x67BF1AE7u));
    sawPhase = 0.0f;
    fry = false;
    jitter = 0.0f;
    // The voice speaks an octave under the key, but never below 35 Hz, so a 50 Hz note sounds at
    // 35 Hz rather than 25 Hz.
    pitch = std::max (0.5f * frequency, 35.0f);
    // At 130 Hz this is 1; an octave higher it is 2^0.12, about 1.087, so the formants rise about
    // 9%.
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
    // The fraction of the remaining distance covered in one block: 0.25 at airMotion 0 and 0.75 at
    // airMotion 1.
    const float glide = 0.5f * airMotion + 0.25f;
    // At whisperDemon 1 the formants drop by 42% before the key scaling is applied.
    const float shift = (1.0f - 0.42f * whisperDemon) * formantScale;
    for (int b = 0; b < 2; ++b)
    {
        auto& bank = banks[b];
        for (int i = 0; i < 3; ++i)
        {
            bank.current[i] += (bank.target[i] - bank.current[i]) * glide;
            const float cutoff = bank.current[i] * shift;
            // Once a formant has arrived its cut-off stops changing; its coefficients then stay.
            if (cutoff != formantCutoff[b][i] || sampleRate != formantRate[b][i])
            {
                Svf tuned;
                SvfCoefficients (tuned, cutoff, 9.0f + 3.0f * static_cast<float> (i), sampleRate);
                formants[b].setLane (i, tuned);
                formantCutoff[b][i] = cutoff;
                formantRate[b][i] = sampleRate;
            }
        }
    }
    if (sampleRate != sampleRateOfFixedFilters)
    {
        pitchWobble.coefficient = OnePole::coefficientFor (60.0f, sampleRate);
        SvfCoefficients (hissFilter, 5500.0f, 0.8f, sampleRate);
        sampleRateOfFixedFilters = sampleRate;
    }
}

void DemonWhisper::render (float airMotion, float whisperDemon, float& left, float& right) noexcept
{
    const float sr = sampleRate;
    const float demon = whisperDemon;

    jitter = 0.999f * jitter + 0.001f * rng.nextBipolar();
    pitchWobble.step (rng.nextBipolar());

    // The slow jitter is scaled by 8, so it moves the pitch far more than the faster 60 Hz wobble
    // does.
    const float increment = (8.0f * jitter + 1.0f + 0.6f * pitchWobble.state) * pitch / sr;
    const float before = sawPhase;
    const float s = polyBlepSaw (sawPhase, increment);
    // A drop in phase means the saw wrapped, so fry flips once per cycle and loud and quiet cycles
    // alternate.
    if (before > sawPhase)
        fry = !fry;

    // With whisperDemon 0 the saw vanishes and only noise drives the formants.
    const float voiced = s * (fry ? 1.0f : 0.45f) * demon * 1.6f;
    const float noiseMix = 1.0f - 0.4f * demon;

    // The syllable clocks and every draw first, in the order the banks take them; the two banks'
    // envelopes and formants then run side by side.
    float noise[2];
    float hissNoise[2];
    float arc[2];
    for (int b = 0; b < 2; ++b)
    {
        auto& bank = banks[b];
        bank.time += 1.0f / sr;
        if (bank.time >= bank.length)
            nextSyllable (bank, airMotion);
        noise[b] = rng.nextBipolar();
        hissNoise[b] = rng.nextBipolar();
        // The arc runs from 0 to pi over a syllable, so its sine rises and falls once; the 0.8
        // power then broadens that hump.
        arc[b] = pi * bank.time / bank.length;
    }
    const FloatQuad sines = joinLanes (fastmath::sinOfPair (lowLanes (FloatQuad{arc[0], arc[1], 0.0f, 0.0f})));
    const FloatQuad positive = {std::max (sines[0], 0.0f), std::max (sines[1], 0.0f), 0.0f, 0.0f};
    const FloatQuad shape = powerFourFifths (positive);

    float env[2];
    FloatQuad excitation[2];
    for (int b = 0; b < 2; ++b)
    {
        env[b] = shape[b] * banks[b].amp;
        // The envelope is divided by amp, floored at 0.05 so a silent syllable cannot divide by
        // zero. The voiced part therefore follows the syllable's shape, from 0.35 to 1, whatever
        // the syllable's loudness.
        const float e = (0.65f * env[b] / std::max (banks[b].amp, 0.05f) + 0.35f) * voiced + noiseMix * noise[b];
        excitation[b] = splatQuad (e);
    }

    left = 0.0f;
    right = 0.0f;
    for (int b = 0; b < 2; ++b)
    {
        const FloatQuad band = formants[b].tick (excitation[b]).band;
        const FloatQuad weighted = band * vowelWeights;
        const float vowel = weighted[0] + weighted[1] + weighted[2];

        auto& bank = banks[b];
        bank.rasp *= 0.9985f;
        const float hiss = hissFilter.tick (hissNoise[b]).high; // shared: ticks once per bank

        const float t = hiss * bank.rasp * 0.8f + vowel * env[b];
        left += (1.0f - bank.pan) * t;
        right += bank.pan * t;
    }
    left *= 0.95f;
    right *= 0.95f;
}

void DemonWhisper::nextSyllable (WhisperBank& bank, float airMotion) noexcept
{
    bank.time = 0.0f;
    // At airMotion 0 a syllable lasts 0.098 to 0.518 s; at airMotion 1 it lasts 0.042 to 0.222 s.
    bank.length = (1.4f - 0.8f * airMotion) * (0.3f * rng.nextFloat() + 0.07f);

    const bool silent = rng.nextFloat() < 0.22f;
    bank.amp = silent ? 0.0f : 0.65f * rng.nextFloat() + 0.35f;

    // The modulo keeps the index below 7 even if 7 times the draw rounds up to 7.
    const int vowel = static_cast<int> (7.0f * rng.nextFloat()) % 7;
    for (int i = 0; i < 3; ++i)
        bank.target[i] = (0.2f * rng.nextFloat() + 0.9f) * vowelFormants[vowel][i];

    bank.pan = 0.8f * rng.nextFloat() + 0.1f;

    // Rasp is only raised here; render lets it decay by 0.9985 every sample. A silent syllable
    // skips this draw, which shifts every draw after it.
    if (!silent && rng.nextFloat() < 0.45f)
        bank.rasp = 0.4f * rng.nextFloat() + 0.6f;
}
} // namespace morvane
