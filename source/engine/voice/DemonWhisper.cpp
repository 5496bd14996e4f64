#include "engine/voice/DemonWhisper.h"

#include "engine/blocks/DoublePair.h"
#include "engine/blocks/EngineMath.h"
#include "engine/blocks/FastMath.h"
#include "engine/blocks/PolyBlep.h"
#include "engine/voice/NoteSeed.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace morvane
{
namespace
{
    using FloatQuad = float __attribute__ ((vector_size (16)));
    using FloatPair = float __attribute__ ((vector_size (8)));

    FloatQuad loadQuad (const float* from) noexcept
    {
        FloatQuad v;
        std::memcpy (&v, __builtin_assume_aligned (from, 16), sizeof v);
        return v;
    }

    void storeQuad (float* to, FloatQuad v) noexcept { std::memcpy (__builtin_assume_aligned (to, 16), &v, sizeof v); }

    // powf (x, 0.8f) of both lanes, x in [0, 1], rounded once from double: the library's float
    // nearly always, one float step from it at most.
    FloatPair powerFourFifths (FloatPair x) noexcept
    {
        const auto power = fastmath::powOfPair (__builtin_convertvector(x, DoublePair), static_cast<double> (0.8f));
        return __builtin_convertvector(power, FloatPair);
    }

    const FloatQuad vowelWeights = {1.0f, 0.7f, 0.45f, 0.0f};
} // namespace

DemonWhisper::DemonWhisper() noexcept
{
    std::fill (std::begin (formants.a1), std::end (formants.a1), 1.0f); // a fresh Svf passes nothing
}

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
    for (int b = 0; b < 2; ++b)
    {
        auto& bank = banks[b];
        for (int i = 0; i < 3; ++i)
        {
            bank.current[i] += (bank.target[i] - bank.current[i]) * glide;
            const float cutoff = bank.current[i] * shift;
            const int lane = WhisperFormants::lane (b, i);
            // Once a formant has arrived its cut-off stops changing; its coefficients then stay.
            if (cutoff != formants.cutoff[lane] || sampleRate != formants.rate[lane])
            {
                Svf coefficients;
                SvfCoefficients (coefficients, cutoff, 9.0f + 3.0f * static_cast<float> (i), sampleRate);
                formants.a1[lane] = coefficients.a1;
                formants.a2[lane] = coefficients.a2;
                formants.a3[lane] = coefficients.a3;
                formants.cutoff[lane] = cutoff;
                formants.rate[lane] = sampleRate;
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

    const float increment = (8.0f * jitter + 1.0f + 0.6f * pitchWobble.state) * pitch / sr;
    const float before = sawPhase;
    const float s = polyBlepSaw (sawPhase, increment);
    if (before > sawPhase)
        fry = !fry;

    const float voiced = s * (fry ? 1.0f : 0.45f) * demon * 1.6f;
    const float noiseMix = 1.0f - 0.4f * demon;

    // The syllable clocks and every draw first, in the order the banks take them; the two banks'
    // envelopes and formants then run side by side.
    float noise[2];
    float hissNoise[2];
    FloatPair arc;
    for (int b = 0; b < 2; ++b)
    {
        auto& bank = banks[b];
        bank.time += 1.0f / sr;
        if (bank.time >= bank.length)
            nextSyllable (bank, airMotion);
        noise[b] = rng.nextBipolar();
        hissNoise[b] = rng.nextBipolar();
        arc[b] = pi * bank.time / bank.length;
    }
    const auto sines =
        __builtin_convertvector(fastmath::sinOfPair (__builtin_convertvector(arc, DoublePair)), FloatPair);
    const FloatPair positive = {std::max (sines[0], 0.0f), std::max (sines[1], 0.0f)};
    const FloatPair shape = powerFourFifths (positive);

    float env[2];
    FloatQuad excitation[2];
    for (int b = 0; b < 2; ++b)
    {
        env[b] = shape[b] * banks[b].amp;
        const float e = (0.65f * env[b] / std::max (banks[b].amp, 0.05f) + 0.35f) * voiced + noiseMix * noise[b];
        excitation[b] = FloatQuad{e, e, e, e};
    }

    left = 0.0f;
    right = 0.0f;
    for (int b = 0; b < 2; ++b)
    {
        // Svf::tick on the bank's three formants at once.
        const int at = WhisperFormants::lane (b, 0);
        const FloatQuad ic1 = loadQuad (formants.ic1eq + at);
        const FloatQuad ic2 = loadQuad (formants.ic2eq + at);
        const FloatQuad a2 = loadQuad (formants.a2 + at);
        const FloatQuad d = excitation[b] - ic2;
        const FloatQuad band = loadQuad (formants.a1 + at) * ic1 + a2 * d;
        const FloatQuad low = ic2 + a2 * ic1 + loadQuad (formants.a3 + at) * d;
        storeQuad (formants.ic1eq + at, 2.0f * band - ic1);
        storeQuad (formants.ic2eq + at, 2.0f * low - ic2);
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
