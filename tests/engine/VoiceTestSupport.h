#pragma once

#include "engine/SynthEngine.h"
#include "engine/voice/Voice.h"

#include <cmath>
#include <vector>

namespace morvane::test
{
struct Stereo
{
    std::vector<float> left, right;

    explicit Stereo (int n = 0) : left (static_cast<size_t> (n), 0.0f), right (static_cast<size_t> (n), 0.0f) {}
    bool operator== (const Stereo& other) const { return left == other.left && right == other.right; }
};

// The voice arguments that the macro "wrell" w gives.
inline void renderWithWrell (Voice& voice, float* left, float* right, int n, const ParameterSnapshot& params)
{
    const float w = params.wrell;
    renderVoice (voice, left, right, n, params, 45.0f * w + 3.0f, 1.6f * w + 0.12f, 1.0f - 0.45f * w, 0.25f * w,
                 0.3f * w);
}

// Renders n more samples of one voice into a fresh buffer.
inline Stereo renderVoiceFor (Voice& voice, int n, const ParameterSnapshot& params)
{
    Stereo out (n);
    renderWithWrell (voice, out.left.data(), out.right.data(), n, params);
    return out;
}

// Every sounding voice of the engine, in index order, as the master chain would before its effects.
inline void renderSoundingVoices (SynthEngine& engine, Stereo& out, int start, int n)
{
    for (auto& voice : engine.voices)
        if (!voice.isIdle())
            renderWithWrell (voice, out.left.data() + start, out.right.data() + start, n, engine.params);
}

inline void release (Voice& voice)
{
    voice.ampEnv.stage = Envelope::stageRelease;
    if (voice.filterEnv.stage != Envelope::stageIdle)
        voice.filterEnv.stage = Envelope::stageRelease;
}

// Only the named core: drone at full level, everything else off.
inline ParameterSnapshot droneOnly()
{
    ParameterSnapshot p;
    p.droneLevel = 1.0f;
    p.droneDetune = 0.0f;
    p.droneFold = 0.0f;
    p.droneSub = 0.0f;
    p.metalLevel = 0.0f;
    p.airLevel = 0.0f;
    p.wrell = 0.0f;
    p.cutoff = 20000.0f;
    p.envAmount = 0.0f;
    p.attack = 0.001f;
    p.decay = 0.1f;
    p.sustain = 1.0f;
    p.release = 0.1f;
    return p;
}

// Magnitude of one frequency in the signal (Goertzel).
inline double magnitudeAt (const std::vector<float>& x, double frequency, double sampleRate)
{
    const double w = 2.0 * M_PI * frequency / sampleRate;
    const double c = 2.0 * std::cos (w);
    double s1 = 0.0, s2 = 0.0;
    for (const float v : x)
    {
        const double s0 = v + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return std::sqrt (s1 * s1 + s2 * s2 - c * s1 * s2) / static_cast<double> (x.size());
}

inline bool allZero (const std::vector<float>& x)
{
    for (const float v : x)
        if (v != 0.0f)
            return false;
    return true;
}

inline double rms (const std::vector<float>& x, size_t from = 0)
{
    double sum = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        sum += static_cast<double> (x[i]) * x[i];
    return x.size() > from ? std::sqrt (sum / static_cast<double> (x.size() - from)) : 0.0;
}
} // namespace morvane::test
