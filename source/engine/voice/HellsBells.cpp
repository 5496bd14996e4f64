#include "engine/voice/HellsBells.h"

#include "engine/blocks/DoublePair.h"
#include "engine/blocks/EngineMath.h"
#include "engine/blocks/FastMath.h"
#include "engine/voice/NoteSeed.h"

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

    const float decayBase = std::min (std::max (std::pow (261.6f / noteFrequency, 0.8f) * 18.0f, 2.0f), 45.0f);
    const float lengthen = 0.5f * sn + 1.0f;

    for (int i = 0; i < 12; ++i)
    {
        // Sinister bends the minor third toward a minor second and the fifth toward a tritone.
        ratios[i] = (bellRatiosClean[i] + (bellRatiosSinister[i] - bellRatiosClean[i]) * sn) *
                    (1.0f + (0.02f * sn + 0.003f) * (2.0f * rng.nextFloat() - 1.0f));

        float a = bellAmps[i];
        if (i == 11)
            a = 0.45f * sn; // the sub-octave hum only the sinister bell has
        else if (i >= 5 && i <= 10)
            a *= std::pow (velocity, 0.15f * static_cast<float> (i) + 0.4f) * (1.0f - 0.5f * sn);
        else if (i == 0)
            a *= 1.0f + 0.6f * sn;

        const float decayTime = lengthen * decayBase * bellDecays[i];
        const float beat = (3.5f * sn + 1.0f) * (1.1f * rng.nextFloat() + 0.25f);
        const double decay = std::exp (-6.9 / (static_cast<double> (decayTime) * sr)); // 60 dB down after decayTime
        const bool even = i % 2 == 0;

        for (int m = 0; m < 2; ++m)
        {
            // The second partial of each pair beats against the first.
            const int k = 2 * i + m;
            const float pan = (m == 0) == even ? 0.68f : 0.32f;
            partials.offsetHz[k] = m == 0 ? 0.0f : beat;
            partials.amp[k] = (m == 0 ? 0.62f : 0.38f) * a;
            partials.decay[k] = decay;
            partials.left[k] = 1.0f - pan;
            partials.right[k] = pan;
            const float phi = twoPi * rng.nextFloat();
            partials.re[k] = partials.amp[k] * std::cos (phi);
            partials.im[k] = partials.amp[k] * std::sin (phi);
        }
    }

    strikeTime = 0.0f;
    strikeGain = (1.0f - 0.4f * sn) * (0.75f * velocity + 0.25f);
    strikeFilter.resetState();
    SvfCoefficients (strikeFilter, std::min (4.0f * noteFrequency, 9000.0f), 1.6f, sr);
    clankPhase = 0.0f;

    tunedShift = 0.0f;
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
    if (shift == tunedShift)
        return; // a clean bell, or a sinister one past its sag: the steps stand
    tunedShift = shift;
    auto& p = partials;
    alignas (16) double step[BellPartials::count];
    for (int k = 0; k < BellPartials::count; ++k)
    {
        const float base = ratios[k / 2] * frequency * shift;
        const float fp = std::min (0.45f * sr, base + p.offsetHz[k]);
        step[k] = twoPiDouble * fp / sr;
    }
    for (int k = 0; k < BellPartials::count; k += 2)
    {
        const DoublePair w = loadPair (step + k);
        const DoublePair decay = loadPair (p.decay + k);
        storePair (p.c + k, fastmath::sinOfPair (w + fastmath::halfPiDouble) * decay);
        storePair (p.s + k, fastmath::sinOfPair (w) * decay);
    }
}

namespace
{
    // Steps partials k and k + 1 one sample on; returns their new outputs.
    DoublePair rotatePair (BellPartials& p, int k) noexcept
    {
        const DoublePair re = loadPair (p.re + k);
        const DoublePair im = loadPair (p.im + k);
        const DoublePair c = loadPair (p.c + k);
        const DoublePair s = loadPair (p.s + k);
        const DoublePair nextIm = re * s + im * c;
        storePair (p.re + k, re * c - im * s);
        storePair (p.im + k, nextIm);
        return nextIm;
    }
} // namespace

void HellsBells::render (float& left, float& right) noexcept
{
    auto& p = partials;
    // Two partials at a time. Every partial is panned 0.68 or 0.32, lane 0 of an even pair and
    // lane 1 of an odd one the first way: the bank sums the two groups and weights each once.
    static_assert (BellPartials::count % 4 == 0);
    DoublePair evenPairs = {};
    DoublePair oddPairs = {};
    for (int k = 0; k < BellPartials::count; k += 4)
    {
        evenPairs += rotatePair (p, k);
        oddPairs += rotatePair (p, k + 2);
    }
    const double toRight = evenPairs[0] + oddPairs[1];
    const double toLeft = evenPairs[1] + oddPairs[0];
    auto sumL = static_cast<float> (p.left[0] * toRight + p.left[1] * toLeft);
    auto sumR = static_cast<float> (p.right[0] * toRight + p.right[1] * toLeft);

    const float sr = sampleRate;
    if (strikeTime < 0.08f * sr)
    {
        const float u = -strikeTime / sr;
        clankPhase += (60.0f * fastExp (50.0f * u) + 90.0f) / sr; // a tone falling from 150 toward 90 Hz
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
