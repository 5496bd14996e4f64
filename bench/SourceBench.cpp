// Cost of the seven layered sound sources at 48 kHz, in 512-sample blocks: each source alone on
// one and on eight voices, every source of the voice at full level on eight voices, and that
// again through the whole engine with every master effect on (once per distortion type). Each runs
// at its heaviest character setting (all organ stops, every string player, the fastest rattle...).
// Denormals are off, as in the audio callback. "rt_fraction" is the share of one core in real time.

#include "VoiceRendering.h"
#include "engine/SynthEngine.h"
#include "support/EngineSettings.h"

#include <memory>
#include <vector>

namespace
{
using morvane::ParameterSnapshot;

using benchsupport::blockSize;
using benchsupport::NoDenormals;
using benchsupport::renderVoices;
using benchsupport::sampleRate;
using benchsupport::secondsPerIteration;

const auto& sources = morvane::support::layeredSources;

ParameterSnapshot heaviestCharacters()
{
    ParameterSnapshot p;
    p.pianoBreak = 1.0f;
    p.whisperDemon = 1.0f;
    p.airMotion = 1.0f;
    p.bellSinister = 1.0f;
    p.chainRattle = 1.0f;
    p.chainRust = 1.0f;
    p.symphonyTwist = 1.0f;
    p.organDement = 1.0f;
    p.organStops = 1.0f;
    p.heartRate = 200.0f;
    p.heartPanic = 1.0f;
    p.attack = 0.01f;
    return p;
}

// One layered source; the core's drone, metal, air and ghost levels are 0 (drone and metal are
// still computed, as the voice always does).
ParameterSnapshot onlySource (int index)
{
    auto p = heaviestCharacters();
    p.droneLevel = 0.0f;
    p.droneSub = 0.0f;
    p.metalLevel = 0.0f;
    p.airLevel = 0.0f;
    p.ghostLevel = 0.0f;
    p.*sources[index].level = 1.0f;
    return p;
}

ParameterSnapshot allElevenAtFull()
{
    auto p = heaviestCharacters();
    for (auto* level : {&p.droneLevel, &p.metalLevel, &p.airLevel, &p.ghostLevel})
        *level = 1.0f;
    for (const auto& s : sources)
        p.*s.level = 1.0f;
    p.ghostBreak = 1.0f;
    p.wrell = 1.0f;
    return p;
}

void renderOneSource (benchmark::State& state)
{
    const auto index = static_cast<int> (state.range (0));
    state.SetLabel (sources[index].name);
    renderVoices (state, onlySource (index), static_cast<int> (state.range (1)));
}

void renderAllSources (benchmark::State& state)
{
    state.SetLabel ("all eleven at level 1, voices only");
    renderVoices (state, allElevenAtFull(), static_cast<int> (state.range (0)));
}
// Eight held notes with all eleven sources at full level through renderEngine, with the ring
// modulator, crush, distortion (the given type), gate, wobble, delay and reverb all fully on.
void renderWorstCase (benchmark::State& state)
{
    NoDenormals noDenormals;
    auto engine = std::make_unique<morvane::SynthEngine>();
    engine->prepare (sampleRate, blockSize);
    auto& p = engine->params;
    p = allElevenAtFull();
    p.sampleRate = sampleRate;
    morvane::support::everyEffectAtFull (p, static_cast<int32_t> (state.range (0)));
    p.gateRate = 3;
    for (int i = 0; i < morvane::SynthEngine::numVoices; ++i)
        engine->noteOn (36 + 5 * i, 0.8f);

    std::vector<float> left (blockSize), right (blockSize);
    const auto blocksPerIteration = static_cast<int> (secondsPerIteration * sampleRate / blockSize);
    double ppq = 0.0;
    for (auto _ : state)
    {
        for (int b = 0; b < blocksPerIteration; ++b)
        {
            engine->renderEngine (left.data(), right.data(), blockSize, 120.0, ppq);
            ppq += blockSize / sampleRate * 2.0;
            benchmark::DoNotOptimize (left.data());
            benchmark::DoNotOptimize (right.data());
            benchmark::ClobberMemory();
        }
    }

    const double audioSeconds = static_cast<double> (blocksPerIteration) * blockSize / sampleRate;
    state.counters["rt_fraction"] = benchmark::Counter (audioSeconds * static_cast<double> (state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["voices"] = morvane::SynthEngine::numVoices;
    state.SetLabel ("all eleven at level 1, every master effect on");
}
} // namespace

BENCHMARK (renderOneSource)
    ->ArgsProduct ({{0, 1, 2, 3, 4, 5, 6}, {1, 8}})
    ->ArgNames ({"source", "voices"})
    ->Unit (benchmark::kMillisecond)
    ->MinTime (1.0);
BENCHMARK (renderAllSources)->Arg (8)->ArgName ("voices")->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (renderWorstCase)->DenseRange (0, 5)->ArgName ("distType")->Unit (benchmark::kMillisecond)->MinTime (2.0);
