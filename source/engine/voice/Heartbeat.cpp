#include "engine/voice/Heartbeat.h"

#include "engine/blocks/EngineMath.h"
#include "engine/blocks/FastMath.h"
#include "engine/voice/NoteSeed.h"

#include <algorithm>
#include <cmath>

namespace morvane
{
namespace
{
    float wrapped (float phase) noexcept { return phase >= 1.0f ? phase - 1.0f : phase; }

    // e^x for the small x of one time step (|x| below 1e-2), to double precision.
    double expOfStep (double x) noexcept
    {
        return 1.0 + x * (1.0 + x / 2.0 * (1.0 + x / 3.0 * (1.0 + x / 4.0 * (1.0 + x / 5.0 * (1.0 + x / 6.0)))));
    }

    // fastExp (-rate[i] * time) for the three rates, from the carried e^(-k time): the float
    // product -k time that fastExp is given differs from the exact one by r, so e^r = 1 + r
    // (|r| below 1e-6) turns one into the other.
    void decaysAt (const Heartbeat::Decays& decays, const float (&rates)[3], float time, float (&out)[3]) noexcept
    {
        for (int i = 0; i < 3; ++i)
        {
            const float argument = -rates[i] * time;
            const double r = static_cast<double> (argument) + static_cast<double> (rates[i]) * time;
            out[i] = static_cast<float> (decays.value[i] * (1.0 + r));
        }
    }

    void startDecays (Heartbeat::Decays& decays, const float (&rates)[3], float time) noexcept
    {
        for (int i = 0; i < 3; ++i)
            decays.value[i] = fastmath::exp2OfDouble (-static_cast<double> (rates[i]) * time * fastmath::log2e);
    }

    // The time moves from 'from' to 'to'.
    void advanceDecays (Heartbeat::Decays& decays, const float (&rates)[3], float from, float to) noexcept
    {
        // Exact once the time is a step or more; just after the dub starts it can miss by a float
        // step of 'to', which moves the decays by under 1e-10.
        const float step = to - from;
        if (step != decays.step)
        {
            for (int i = 0; i < 3; ++i)
                decays.factor[i] = expOfStep (-static_cast<double> (rates[i]) * step);
            decays.step = step;
        }
        for (int i = 0; i < 3; ++i)
            decays.value[i] *= decays.factor[i];
    }
} // namespace

void Heartbeat::startNote (int note, float frequency, float noteVelocity) noexcept
{
    rng.seed (noteSeed (note, 0x0855BD9Au));
    velocity = noteVelocity;
    pitchScale = std::clamp (std::pow (frequency / 65.4f, 0.22f), 0.65f, 1.6f);

    time = 0.0;
    nextBeat = 0.02; // the first beat comes 20 ms into the note
    lubTime = 1.0e9f;
    dubTime = 1.0e9f;
    dubDecaying = false;
    dubDelay = 0.3f;
    beatGain = 1.0f;
    // lubPhase and dubPhase run on from the previous note.

    thumpFilter.resetState();
    SvfCoefficients (thumpFilter, 140.0f * pitchScale, 0.7f, sampleRate);
}

float Heartbeat::drive (float heartRate, float heartPanic) noexcept
{
    const float sr = sampleRate;
    const float panic = heartPanic;

    if (time >= nextBeat)
    {
        // Panic raises the rate by up to 75 BPM over the first 10 seconds of the note.
        const float climb = std::min (static_cast<float> (time) / 10.0f, 1.0f);
        const float period = 60.0f / (heartRate + 75.0f * panic * climb);
        float gap = (1.0f + (2.0f * rng.nextFloat() - 1.0f) * panic * 0.22f) * period;
        if (panic > 0.4f && rng.nextFloat() < 0.35f * (panic - 0.4f))
            gap *= rng.nextFloat() < 0.5f ? 0.55f : 1.6f; // an early or a skipped beat

        lubTime = 0.0f;
        dubDelay = std::min (std::max (0.33f * period, 0.14f), 0.32f);
        dubTime = -dubDelay; // a dub still sounding is cut off
        dubDecaying = false;
        beatGain = (0.3f * rng.nextFloat() * panic + 0.85f) * (0.4f * panic + 1.0f);
        nextBeat = time + static_cast<double> (gap);
    }

    float out = 0.0f;
    if (lubTime < 0.35f)
    {
        if (lubTime == 0.0f)
            startDecays (lubDecays, lubRates, 0.0f);
        float decay[3];
        decaysAt (lubDecays, lubRates, lubTime, decay);
        // A tone falling from 76 toward 42 Hz.
        lubPhase = wrapped (lubPhase + (34.0f * decay[0] + 42.0f) * pitchScale / sr);
        const float n = thumpFilter.tick (rng.nextBipolar()).low;
        out = decay[1] * fastSin (twoPi * lubPhase) + decay[2] * n * 1.2f;
    }
    if (dubTime >= 0.0f && dubTime < 0.3f)
    {
        if (!dubDecaying)
        {
            startDecays (dubDecays, dubRates, dubTime);
            dubDecaying = true;
        }
        float decay[3];
        decaysAt (dubDecays, dubRates, dubTime, decay);
        // Falling from 94 toward 58 Hz; the same filter ticks again.
        dubPhase = wrapped (dubPhase + (36.0f * decay[0] + 58.0f) * pitchScale / sr);
        const float n = thumpFilter.tick (rng.nextBipolar()).low;
        out += (decay[1] * fastSin (twoPi * dubPhase) + decay[2] * n) * 0.7f;
    }

    const float step = 1.0f / sr;
    const float nextLub = lubTime + step;
    const float nextDub = dubTime + step;
    if (nextLub < 0.35f)
        advanceDecays (lubDecays, lubRates, lubTime, nextLub);
    if (dubDecaying && nextDub < 0.3f)
        advanceDecays (dubDecays, dubRates, dubTime, nextDub);
    lubTime = nextLub;
    dubTime = nextDub;
    time += 1.0 / static_cast<double> (sr);
    return out * beatGain * 1.4f;
}

float Heartbeat::saturated (float drive) noexcept
{
    // Between the thumps the drive is 0, and so is its tanh, sign and all.
    return drive == 0.0f ? drive : fastTanh (drive);
}

void Heartbeat::render (float heartRate, float heartPanic, float& left, float& right) noexcept
{
    const float y = scaled (saturated (drive (heartRate, heartPanic)));
    left = y;
    right = y;
}

void Heartbeat::renderDrives (float heartRate, float heartPanic, int length, float* drives, int stride) noexcept
{
    // On a copy, whose fields stay in registers: the stores to drives could alias this one's.
    Heartbeat h = *this;
    for (int i = 0; i < length; ++i)
        drives[i * stride] = h.drive (heartRate, heartPanic);
    *this = h;
}
} // namespace morvane
