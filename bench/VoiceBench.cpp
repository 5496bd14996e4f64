// Cost of the voice core (drone, sub, metal, air and ghost piano) at 48 kHz, rendered in
// 512-sample blocks like a host would. The counter "rt_fraction" is CPU time divided by the
// audio time rendered: the share of one core the voices take in real time.

#include "engine/ParameterSnapshot.h"
#include "engine/Voice.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr float sampleRate = 48000.0f;
constexpr int blockSize = 512;
constexpr double secondsPerIteration = 5.0;

morvane::ParameterSnapshot coreOnly()
{
    morvane::ParameterSnapshot p; // drone, metal and air at their defaults
    p.ghostLevel = 0.5f;
    p.attack = 0.01f;
    return p;
}

void renderVoices (benchmark::State& state)
{
    const auto numVoices = static_cast<int> (state.range (0));
    const auto params = coreOnly();
    const float w = params.wrell;

    std::vector<std::unique_ptr<morvane::Voice>> voices;
    for (int i = 0; i < numVoices; ++i)
    {
        voices.push_back (std::make_unique<morvane::Voice>());
        voices.back()->prepare (sampleRate, i);
        voices.back()->startNote (36 + 5 * i, 0.8f, params);
    }
    std::vector<float> left (blockSize), right (blockSize);
    const auto blocksPerIteration = static_cast<int> (secondsPerIteration * sampleRate / blockSize);

    for (auto _ : state)
    {
        for (int b = 0; b < blocksPerIteration; ++b)
        {
            std::fill (left.begin(), left.end(), 0.0f);
            std::fill (right.begin(), right.end(), 0.0f);
            for (auto& voice : voices)
                morvane::renderVoice (*voice, left.data(), right.data(), blockSize, params, 45.0f * w + 3.0f,
                                      1.6f * w + 0.12f, 1.0f - 0.45f * w, 0.25f * w, 0.3f * w);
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
} // namespace

BENCHMARK (renderVoices)->Arg (1)->Arg (8)->Unit (benchmark::kMillisecond)->MinTime (2.0);
