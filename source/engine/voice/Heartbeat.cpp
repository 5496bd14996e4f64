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
    dubDelay = 0.3f;
    beatGain = 1.0f;
    // lubPhase and dubPhase run on from the previous note.

    thumpFilter.resetState();
    SvfCoefficients (thumpFilter, 140.0f * pitchScale, 0.7f, sampleRate);
}

void Heartbeat::render (float heartRate, float heartPanic, float& left, float& right) noexcept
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
        beatGain = (0.3f * rng.nextFloat() * panic + 0.85f) * (0.4f * panic + 1.0f);
        nextBeat = time + static_cast<double> (gap);
    }

    float out = 0.0f;
    if (lubTime < 0.35f)
    {
        // A tone falling from 76 toward 42 Hz.
        lubPhase = wrapped (lubPhase + (34.0f * fastExp (-30.0f * lubTime) + 42.0f) * pitchScale / sr);
        const float n = thumpFilter.tick (rng.nextBipolar()).low;
        out = fastExp (-13.0f * lubTime) * fastSin (twoPi * lubPhase) + fastExp (-45.0f * lubTime) * n * 1.2f;
    }
    if (dubTime >= 0.0f && dubTime < 0.3f)
    {
        // Falling from 94 toward 58 Hz; the same filter ticks again.
        dubPhase = wrapped (dubPhase + (36.0f * fastExp (-35.0f * dubTime) + 58.0f) * pitchScale / sr);
        const float n = thumpFilter.tick (rng.nextBipolar()).low;
        out += (fastExp (-18.0f * dubTime) * fastSin (twoPi * dubPhase) + fastExp (-55.0f * dubTime) * n) * 0.7f;
    }

    const float step = 1.0f / sr;
    lubTime += step;
    dubTime += step;
    time += 1.0 / static_cast<double> (sr);

    const float y = fastTanh (out * beatGain * 1.4f) * (0.5f * velocity + 0.5f) * 0.9f;
    left = y;
    right = y;
}
} // namespace morvane
