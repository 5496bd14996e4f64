#pragma once

// What the voice benchmarks share: the host-like rate and block size, denormals off as in the
// audio callback, and the loop that renders a set of voices and reports "rt_fraction" (CPU time
// over audio time rendered: the share of one core in real time).

#include "engine/ParameterSnapshot.h"
#include "engine/voice/Voice.h"
#include "engine/voice/VoiceGroup.h"
#include "support/NoDenormals.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace benchsupport
{
constexpr float sampleRate = 48000.0f;
constexpr int blockSize = 512;
constexpr double secondsPerIteration = 5.0;

using morvane::support::NoDenormals;

inline void renderVoices (benchmark::State& state, const morvane::ParameterSnapshot& params, int numVoices)
{
    NoDenormals noDenormals;
    const float w = params.wrell;
    // Side by side in lanes, as the engine renders them.
    std::unique_ptr<morvane::Voice[]> voices (new morvane::Voice[static_cast<size_t> (numVoices)]);
    for (int i = 0; i < numVoices; ++i)
    {
        auto& voice = voices[static_cast<size_t> (i)];
        voice.prepare (sampleRate, i);
        voice.startNote (36 + 5 * i, 0.8f, params);
    }
    const morvane::VoiceMacros macros{45.0f * w + 3.0f, 1.6f * w + 0.12f, 1.0f - 0.45f * w, 0.25f * w, 0.3f * w};
    std::vector<float> left (blockSize), right (blockSize);
    const auto blocksPerIteration = static_cast<int> (secondsPerIteration * sampleRate / blockSize);

    for (auto _ : state)
    {
        for (int b = 0; b < blocksPerIteration; ++b)
        {
            std::fill (left.begin(), left.end(), 0.0f);
            std::fill (right.begin(), right.end(), 0.0f);
            morvane::renderSoundingVoices (voices.get(), numVoices, left.data(), right.data(), blockSize, params,
                                           macros);
            benchmark::DoNotOptimize (left.data());
            benchmark::DoNotOptimize (right.data());
            benchmark::ClobberMemory();
        }
    }

    const double audioSeconds = static_cast<double> (blocksPerIteration) * blockSize / sampleRate;
    state.counters["rt_fraction"] = benchmark::Counter (audioSeconds * static_cast<double> (state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["voices"] = numVoices;
}
} // namespace benchsupport
