#include "engine/voice/TwistedStrings.h"

#include "engine/blocks/DoublePair.h"
#include "engine/blocks/EngineMath.h"
#include "engine/blocks/FastMath.h"
#include "engine/blocks/FloatQuad.h"
#include "engine/voice/NoteSeed.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace morvane
{
namespace
{
    constexpr float maxIncrement = 0.45f; // cycles per sample

    float wrapped (float phase) noexcept { return phase >= 1.0f ? phase - 1.0f : phase; }

    float horizontalSum (FloatQuad v) noexcept { return (v[0] + v[1]) + (v[2] + v[3]); }
} // namespace

void TwistedStrings::startNote (int note, float noteFrequency, float noteVelocity) noexcept
{
    const float sr = sampleRate;
    rng.seed (noteSeed (note, 0x4CC48908u));
    frequency = noteFrequency;
    time = 0.0f;
    velocity = noteVelocity;
    bodyRegister = note < 43 ? 0.5f : (note < 55 ? 0.72f : 1.0f);

    for (int i = 0; i < numPlayers; ++i)
    {
        lanes.phase[i] = rng.nextFloat();
        lanes.detune[i] = 2.0f * rng.nextFloat() - 1.0f;
        lanes.vibratoRate[i] = 1.4f * rng.nextFloat() + 4.8f;
        lanes.vibratoPhase[i] = rng.nextFloat();
        lanes.vibratoDepth[i] = 7.0f * rng.nextFloat() + 8.0f;
        lanes.vibratoDelay[i] = 0.4f * rng.nextFloat() + 0.18f;
        lanes.onsetDelay[i] = 0.03f * rng.nextFloat();
        lanes.attackTime[i] = 0.12f * rng.nextFloat() + 0.07f;
        lanes.pan[i] = static_cast<float> (i % 8) / 7.0f * 0.76f + 0.12f;
        lanes.walkPrevious[i] = 0.0f;
        lanes.walkNext[i] = 0.0f;
        lanes.walkPhase[i] = 0.0f;
        lanes.walkIncrement[i] = (0.25f * rng.nextFloat() + 0.08f) / sr;
        lanes.increment[i] = noteFrequency / sr;
        lanes.gain[i] = 0.0f;
        lanes.gainLeft[i] = 0.0f;
        lanes.gainRight[i] = 0.0f;
        lanes.bowGain[i] = 0.0f;
    }

    tremoloPhase = rng.nextFloat();

    tone.resetState();
    edge.resetState();
    bowFilter.resetState();

    // The body, the edge and the bow filter keep their tuning for the whole note.
    for (int j = 0; j < 5; ++j)
    {
        const float w = std::min ((j < 3 ? bodyRegister : 0.2f * bodyRegister + 0.8f) * stringBodyHz[j], 0.45f * sr);
        Svf left, right;
        SvfCoefficients (left, w, stringBodyQ[j], sr);
        SvfCoefficients (right, 1.03f * w, stringBodyQ[j], sr);
        auto& filters = body.filters[j / 2];
        const int lane = 2 * (j % 2);
        filters.setLane (lane, left);
        filters.setLane (lane + 1, right);
        body.mix[j / 2].setLane (lane, stringBodyMix[j]);
        body.mix[j / 2].setLane (lane + 1, stringBodyMix[j]);
    }
    for (auto& filters : body.filters)
        filters.resetState();
    Svf edgeTuning;
    SvfCoefficients (edgeTuning, 2800.0f, 0.7f, sr);
    for (int lane = 0; lane < 4; ++lane)
        edge.setLane (lane, edgeTuning);
    SvfCoefficients (bowFilter, std::min (6.0f * frequency, 7000.0f), 1.2f, sr);
}

void TwistedStrings::stepDrift (int blockLength, float* value) noexcept
{
    // The walks step at the sample rate: four at a time while none of them ends a segment, which
    // each does once in seconds. A walk that ends one steps again alone, in player order, so that
    // its draw comes where it always did.
    const int steps = std::max (blockLength, 1);
    alignas (16) float first[StringLanes::size]; // the phase after the block's first step
    alignas (16) float from[StringLanes::size];  // and the segment it lies in
    alignas (16) float to[StringLanes::size];
    std::memcpy (from, lanes.walkPrevious, sizeof from);
    std::memcpy (to, lanes.walkNext, sizeof to);
    bool ends[StringLanes::size] = {};
    for (int j = 0; j < StringLanes::size; j += 4)
    {
        const FloatQuad increment = loadQuad (lanes.walkIncrement + j);
        FloatQuad phase = loadQuad (lanes.walkPhase + j) + increment;
        storeQuad (first + j, phase);
        for (int k = 1; k < steps; ++k)
            phase += increment;
        const MaskQuad segmentEnds = phase >= splatQuad (1.0f);
        for (int i = 0; i < 4; ++i)
        {
            ends[j + i] = segmentEnds[i] != 0;
            if (!ends[j + i])
                lanes.walkPhase[j + i] = phase[i];
        }
    }
    for (int i = 0; i < numPlayers; ++i)
    {
        if (!ends[i])
            continue;
        float phase = lanes.walkPhase[i];
        for (int k = 0; k < steps; ++k)
        {
            phase += lanes.walkIncrement[i];
            if (phase >= 1.0f)
            {
                lanes.walkPrevious[i] = lanes.walkNext[i];
                phase -= 1.0f;
                lanes.walkNext[i] = rng.nextBipolar();
            }
            if (k == 0) // a segment that ends later in the block still gives the value
            {
                first[i] = phase;
                from[i] = lanes.walkPrevious[i];
                to[i] = lanes.walkNext[i];
            }
        }
        lanes.walkPhase[i] = phase;
    }

    // RandomWalk::value at the first step, its cosines two at a time.
    alignas (16) double cosines[StringLanes::size];
    for (int i = 0; i < StringLanes::size; i += 2)
    {
        const DoublePair argument = {static_cast<double> (pi * first[i]), static_cast<double> (pi * first[i + 1])};
        storePair (cosines + i, fastmath::sinOfPair (argument + fastmath::halfPiDouble));
    }
    for (int i = 0; i < StringLanes::size; ++i) // the spare lanes' walks stand at 0
    {
        value[i] = from[i] + (to[i] - from[i]) * (0.5f - 0.5f * static_cast<float> (cosines[i]));
    }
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

    // Only each walk's value at the block start is used.
    alignas (16) float drift[StringLanes::size];
    stepDrift (blockLength, drift);

    const FloatQuad zero = splatQuad (0.0f);
    const FloatQuad one = splatQuad (1.0f);
    auto clampedSmoothstep = [&] (FloatQuad l)
    {
        l = selectQuad (l < zero, zero, selectQuad (one < l, one, l));
        return (3.0f - 2.0f * l) * l * l;
    };
    const MaskQuad signBit = MaskQuad::splat (INT32_MIN);

    alignas (16) float vibratoArgument[StringLanes::size];
    for (int j = 0; j < StringLanes::size; j += 4)
    {
        const FloatQuad phase =
            wrappedQuad (loadQuad (lanes.vibratoPhase + j) + vibratoFactor * loadQuad (lanes.vibratoRate + j));
        storeQuad (lanes.vibratoPhase + j, phase);
        storeQuad (vibratoArgument + j, twoPi * phase);
    }
    alignas (16) float vibrato[StringLanes::size];
    for (int i = 0; i < StringLanes::size; i += 2)
    {
        const DoublePair argument = {static_cast<double> (vibratoArgument[i]),
                                     static_cast<double> (vibratoArgument[i + 1])};
        const DoublePair sine = fastmath::sinOfPair (argument);
        vibrato[i] = static_cast<float> (sine[0]);
        vibrato[i + 1] = static_cast<float> (sine[1]);
    }

    alignas (16) double octaves[StringLanes::size];
    for (int j = 0; j < StringLanes::size; j += 4)
    {
        const FloatQuad vib = clampedSmoothstep ((t - loadQuad (lanes.vibratoDelay + j)) / 0.45f);
        const FloatQuad detune = loadQuad (lanes.detune + j);
        const FloatQuad detuneSize = floatsOf (bitsOf (detune) & ~signBit);
        // The ensemble spreads, wanders and sags as the note is held.
        const FloatQuad cents = loadQuad (vibrato + j) * loadQuad (lanes.vibratoDepth + j) * vibratoScale * vib +
                                spread * detune + 110.0f * x * loadQuad (drift + j) - sag * (0.4f * detuneSize + 0.6f);
        const FloatQuad octave = cents / 1200.0f;
        for (int i = 0; i < 4; ++i)
            octaves[j + i] = static_cast<double> (octave[i]);
    }
    alignas (16) float ratios[StringLanes::size];
    for (int i = 0; i < StringLanes::size; i += 2) // |octaves| stays below 1
    {
        const DoublePair ratio = fastmath::exp2OfPair (loadPair (octaves + i));
        ratios[i] = static_cast<float> (ratio[0]);
        ratios[i + 1] = static_cast<float> (ratio[1]);
    }

    // The unison players at the note, the dissonant ones a semitone and a tritone up.
    const FloatQuad multiple[3] = {{1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {1.0595f, 1.4142f, 1.0f, 1.0f}};
    for (int j = 0; j < StringLanes::size; j += 4)
    {
        const FloatQuad increment = loadQuad (ratios + j) * multiple[j / 4] * frequency / sr;
        storeQuad (lanes.increment + j, selectQuad (maxIncrement < increment, splatQuad (maxIncrement), increment));

        const FloatQuad env =
            clampedSmoothstep ((t - loadQuad (lanes.onsetDelay + j)) / loadQuad (lanes.attackTime + j));
        const FloatQuad gain = j < 8 ? env : env * x * x * 0.5f;
        storeQuad (lanes.gain + j, gain);
        const MaskQuad audible = gain >= splatQuad (0.0005f);
        const FloatQuad pan = loadQuad (lanes.pan + j);
        storeQuad (lanes.gainLeft + j, selectQuad (audible, (1.0f - pan) * gain, zero));
        storeQuad (lanes.gainRight + j, selectQuad (audible, pan * gain, zero));
        storeQuad (lanes.bowGain + j, selectQuad (audible, gain, zero));
    }

    // The tone opens within the first tenths of a second; both sides share its coefficients.
    const float fc =
        std::min (((1.0f - fastExp (-t / 0.07f)) * 6500.0f * (0.45f * velocity + 0.55f) + 1400.0f) * (0.3f * x + 0.85f),
                  0.45f * sr);
    Svf toneTuning;
    SvfCoefficients (toneTuning, fc, 0.7f, sr);
    tone.a1 = splatQuad (toneTuning.a1);
    tone.a2 = splatQuad (toneTuning.a2);
    tone.a3 = splatQuad (toneTuning.a3);
    tone.k = splatQuad (toneTuning.k);

    bowNoise = 0.07f * x + 0.02f;
    screech = 0.9f * x;
    tremoloPhase = wrapped (tremoloPhase + 11.0f * a);
    time += a;
    tremolo = 1.0f - (0.5f * fastSin (twoPi * tremoloPhase) + 0.5f) * 0.55f * (x * std::sqrt (x));
}

void TwistedStrings::render (float& left, float& right) noexcept
{
    FloatQuad sumL = splatQuad (0.0f);
    FloatQuad sumR = splatQuad (0.0f);
    FloatQuad bowSum = splatQuad (0.0f);
    for (int j = 0; j < StringLanes::size; j += 4)
    {
        FloatQuad phase = loadQuad (lanes.phase + j);
        const FloatQuad y = polyBlepSawQuad (phase, loadQuad (lanes.increment + j));
        storeQuad (lanes.phase + j, phase);
        sumL += loadQuad (lanes.gainLeft + j) * y;
        sumR += loadQuad (lanes.gainRight + j) * y;
        // The bow scrapes at the start of every cycle.
        bowSum += selectQuad (phase < splatQuad (0.12f), loadQuad (lanes.bowGain + j), splatQuad (0.0f));
    }

    // {sumL, sumR, sumL, sumR}, each lane's sum in the same order.
    const FloatQuad low = lowHalves (sumL, sumR);
    const FloatQuad high = highHalves (sumL, sumR);
    const FloatQuad pairs = low + high;
    const FloatQuad sides = pairs + shuffled<1, 0, 3, 2> (pairs);
    const FloatQuad players = shuffled<0, 2, 0, 2> (sides);

    const float bow = bowFilter.tick (rng.nextBipolar()).band * horizontalSum (bowSum) * bowNoise;
    const FloatQuad bodied = stringBody (body, tone.tick (bow + players).low);

    // The players add up well above the other sources; 0.21 on each side brings them down to about the
    // drone's loudness at its default (within 2 dB at middle C).
    const FloatQuad out = tremolo * (edge.tick (bodied).high * screech * 1.6f + bodied) * 0.21f;
    left = out[0];
    right = out[1];
}
} // namespace morvane
