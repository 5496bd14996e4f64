/*
 * Synthesizes a struck bell as twelve partials, each a pair of decaying complex phasors a few
 * hertz apart so they beat, plus a short clank at the strike. startNote seeds the generator from
 * the note, so a note replays the same, and sets each phasor's ratio, amplitude, decay, pan and
 * random start phase. tune turns ratios, frequency and elapsed time into per-sample rotations;
 * startNote calls it, and updateBlock calls it once per block after advancing time. render rotates
 * and damps every phasor by one sample and sums their imaginary parts.
 */
#include "engine/HellsBells.h"

#include "engine/EngineMath.h"
#include "engine/FastMath.h"
#include "engine/NoteSeed.h"

#include <algorithm>
#include <cmath>

namespace morvane
{
void HellsBells::startNote (int note, float noteFrequency, float velocity, float bellSinister) noexcept
{
    const float sr = sampleRate;
    const float sn = bellSinister;
    rng.seed (noteSeed (note, 0x817784BEu));
    frequency = noteFrequency;
    time = 0.0f;
    sinister = sn;

    // Decay in seconds, longer for lower notes and clamped to 2..45 s: 261.6 Hz gives 18 s, 523.2
    // Hz gives 18 * 0.5^0.8 ≈ 10.3 s, 65.4 Hz gives 54.6 s, held at 45.
    const float decayBase = std::min (std::max (std::pow (261.6f / noteFrequency, 0.8f) * 18.0f, 2.0f), 45.0f);
    const float lengthen = 0.5f * sn + 1.0f;

    // Each ratio also gets a random detune of up to ±0.3% when clean, rising to ±2.3% when fully
    // sinister.
    for (int i = 0; i < 12; ++i)
    {
        // Sinister bends the minor third toward a minor second and the fifth toward a tritone.
        ratios[i] = (bellRatiosClean[i] + (bellRatiosSinister[i] - bellRatiosClean[i]) * sn) *
                    (1.0f + (0.02f * sn + 0.003f) * (2.0f * rng.nextFloat() - 1.0f));

        // Partials 5 to 10 lose more on soft strikes the higher they are: at velocity 0.5, partial
        // 10's exponent 1.9 gives 0.5^1.9 ≈ 0.27.
        float a = bellAmps[i];
        if (i == 11)
            a = 0.45f * sn; // the sub-octave hum only the sinister bell has
        else if (i >= 5 && i <= 10)
            a *= std::pow (velocity, 0.15f * static_cast<float> (i) + 0.4f) * (1.0f - 0.5f * sn);
        else if (i == 0)
            a *= 1.0f + 0.6f * sn;

        const float decayTime = lengthen * decayBase * bellDecays[i];
        // Hz between the two members of a pair: 0.25..1.35 Hz, multiplied by up to 4.5 when fully
        // sinister.
        const float beat = (3.5f * sn + 1.0f) * (1.1f * rng.nextFloat() + 0.25f);
        // At 18 s and 48 kHz the per-sample factor is exp(-6.9 / 864000) ≈ 0.999992.
        const double decay = std::exp (-6.9 / (static_cast<double> (decayTime) * sr)); // 60 dB down after decayTime
        // The two members of a pair pan to opposite sides, and the sides swap from one partial to
        // the next.
        const bool even = i % 2 == 0;

        // Amplitude splits 62/38 between the members; each starts at a random phase on a circle of
        // its own amplitude.
        auto& first = partials[2 * i];
        first.offsetHz = 0.0f;
        first.amp = 0.62f * a;
        first.decay = decay;
        first.pan = even ? 0.68f : 0.32f;
        float phi = twoPi * rng.nextFloat();
        first.re = first.amp * std::cos (phi);
        first.im = first.amp * std::sin (phi);

        auto& second = partials[2 * i + 1];
        second.offsetHz = beat;
        second.amp = 0.38f * a;
        second.decay = decay;
        second.pan = even ? 0.32f : 0.68f;
        phi = twoPi * rng.nextFloat();
        second.re = second.amp * std::cos (phi);
        second.im = second.amp * std::sin (phi);
    }

    strikeTime = 0.0f;
    // Velocity 0..1 maps to 0.25..1, cut by up to 40% when sinister.
    strikeGain = (1.0f - 0.4f * sn) * (0.75f * velocity + 0.25f);
    strikeFilter.resetState();
    SvfCoefficients (strikeFilter, std::min (4.0f * noteFrequency, 9000.0f), 1.6f, sr);
    clankPhase = 0.0f;

    // Sets every phasor's rotation before the first render.
    tune();
}

void HellsBells::updateBlock (int blockLength) noexcept
{
    time += static_cast<float> (blockLength) / sampleRate;
    tune();
}

void HellsBells::tune() noexcept
{
    const float sr = sampleRate;
    // The sinister bell sags by up to 1.2 semitones over its first 6 seconds.
    const float shift = std::exp2 (-1.2f * sinister * std::min (time / 6.0f, 1.0f) / 12.0f);
    for (int i = 0; i < 12; ++i)
    {
        const float base = ratios[i] * frequency * shift;
        for (auto* partial : {&partials[2 * i], &partials[2 * i + 1]})
        {
            // The offset is added in Hz, so a pair beats at the same rate whatever its pitch; the
            // cap at 0.45 of the rate keeps each partial below Nyquist.
            const float fp = std::min (0.45f * sr, base + partial->offsetHz);
            const double w = twoPiDouble * fp / sr;
            partial->c = std::cos (w);
            partial->s = std::sin (w);
        }
    }
}

void HellsBells::render (float& left, float& right) noexcept
{
    float sumL = 0.0f;
    float sumR = 0.0f;
    for (auto& p : partials)
    {
        // Complex multiply by cos w + i sin w, then the decay: one sample of rotation and damping.
        const double re = (p.re * p.c - p.im * p.s) * p.decay;
        const double im = (p.re * p.s + p.im * p.c) * p.decay;
        p.re = re;
        p.im = im;
        const auto y = static_cast<float> (im);
        sumL += (1.0f - p.pan) * y;
        sumR += p.pan * y;
    }

    const float sr = sampleRate;
    // The strike sounds for the first 0.08 s, 3840 samples at 48 kHz; u is minus the seconds
    // elapsed.
    if (strikeTime < 0.08f * sr)
    {
        const float u = -strikeTime / sr;
        clankPhase += (60.0f * fastExp (50.0f * u) + 90.0f) / sr; // a tone falling from 150 toward 90 Hz
        // Band-passed noise around the strike filter's centre, fading much faster than the clank
        // tone.
        const float b = strikeFilter.tick (rng.nextBipolar()).band;
        const float k =
            (fastSin (twoPi * clankPhase) * fastExp (40.0f * u) * 0.4f + fastExp (160.0f * u) * b * 1.4f) * strikeGain;
        strikeTime += 1.0f;
        sumL += k;
        sumR += k;
    }

    left = 1.15f * sumL;
    right = 1.15f * sumR;
}
} // namespace morvane
