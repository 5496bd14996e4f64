// Whole-instrument cost through MorvaneProcessor::processBlock at 48 kHz in 512-sample blocks,
// as a host drives it. "rt_fraction" is CPU time over the audio time rendered: the share of one
// core in real time. "slowest_block" is the longest single block over its own duration (0.0107 s),
// the figure that decides whether a host's buffer is ever missed.

#include "processor/MorvaneProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
// Stings last 4.5 s; retriggered every iteration, they sound throughout.
constexpr double secondsPerIteration = 4.0;

void setPlain (MorvaneProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void everyEffectOn (MorvaneProcessor& p)
{
    setPlain (p, "ringMix", 0.5f);
    setPlain (p, "morvane", 0.6f);
    setPlain (p, "wrell", 0.7f);
    setPlain (p, "wobble", 0.6f);
    setPlain (p, "gateDepth", 0.8f);
    setPlain (p, "distDrive", 0.7f);
    setPlain (p, "distType", 5.0f); // Blown Speaker: the unit's costliest path besides Bitcrush
    setPlain (p, "delayMix", 0.5f);
    setPlain (p, "delayFeedback", 0.7f);
    setPlain (p, "reverbMix", 0.6f);
    setPlain (p, "reverbSize", 0.9f);
}

void everySourceOn (MorvaneProcessor& p)
{
    for (const char* id : {"pianoLevel", "whisperLevel", "bellLevel", "chainLevel", "symphonyLevel", "organLevel",
                           "heartLevel", "ghostLevel"})
        setPlain (p, id, 0.6f);
}

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double> (t.tv_sec) + static_cast<double> (t.tv_nsec) * 1e-9;
}

struct Figures
{
    double coreFraction;
    double slowestBlock;
};

// Filled by each run, printed in plain numbers after all have run.
std::vector<std::pair<std::string, Figures>>& figures()
{
    static std::vector<std::pair<std::string, Figures>> table;
    return table;
}

enum class Scenario
{
    idle,
    eightNotes,
    eightNotesFourStingsAllEffects,
    everythingOn,
};

void instrument (benchmark::State& state, Scenario scenario, const char* name)
{
    auto processor = std::make_unique<MorvaneProcessor>();
    if (scenario == Scenario::eightNotesFourStingsAllEffects || scenario == Scenario::everythingOn)
        everyEffectOn (*processor);
    if (scenario == Scenario::everythingOn)
        everySourceOn (*processor);
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer notes;
    if (scenario != Scenario::idle)
        for (int i = 0; i < 8; ++i)
            notes.addEvent (juce::MidiMessage::noteOn (1, 36 + 5 * i, (juce::uint8) 100), 0);
    processor->processBlock (buffer, notes);

    juce::MidiBuffer stings;
    if (scenario == Scenario::eightNotesFourStingsAllEffects || scenario == Scenario::everythingOn)
        for (int i = 0; i < 4; ++i)
            stings.addEvent (juce::MidiMessage::noteOn (1, 84 + 7 * i, (juce::uint8) 110), 0);

    const auto blocksPerIteration = static_cast<int> (secondsPerIteration * sampleRate / blockSize);
    juce::MidiBuffer midi;
    double slowest = 0.0;
    const double cpuStart = threadCpuSeconds();
    for (auto _ : state)
    {
        for (int b = 0; b < blocksPerIteration; ++b)
        {
            midi.clear();
            if (b == 0)
                midi.addEvents (stings, 0, -1, 0);
            const auto start = std::chrono::steady_clock::now();
            processor->processBlock (buffer, midi);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            slowest = std::max (slowest, took.count());
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            benchmark::ClobberMemory();
        }
    }

    const double cpu = threadCpuSeconds() - cpuStart;
    const double audioSeconds =
        static_cast<double> (blocksPerIteration) * blockSize / sampleRate * static_cast<double> (state.iterations());
    const Figures result{cpu / audioSeconds, slowest / (blockSize / sampleRate)};
    state.counters["rt_fraction"] = result.coreFraction;
    state.counters["slowest_block"] = result.slowestBlock;
    // Google Benchmark runs a scenario more than once while it settles the iteration count; the
    // last run is the one it reports.
    auto& table = figures();
    const auto found =
        std::find_if (table.begin(), table.end(), [name] (const auto& entry) { return entry.first == name; });
    if (found != table.end())
        found->second = result;
    else
        table.emplace_back (name, result);
}
} // namespace

BENCHMARK_CAPTURE (instrument, no_notes, Scenario::idle, "no notes")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (instrument, eight_notes_default, Scenario::eightNotes, "eight held notes, default settings")
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (instrument,
                   eight_notes_four_stings_all_effects,
                   Scenario::eightNotesFourStingsAllEffects,
                   "eight notes, four stings, every effect on")
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (instrument, every_source_and_effect, Scenario::everythingOn, "same, with every sound source on")
    ->Unit (benchmark::kMillisecond);

// Parameters and value trees expect the framework to be initialised.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf ("\n%-50s %14s %16s\n", "scenario (48 kHz, 512-sample blocks)", "share of core", "slowest block");
    for (const auto& [name, f] : figures())
        std::printf ("%-50s %13.4f%% %15.2f%%\n", name.c_str(), 100.0 * f.coreFraction, 100.0 * f.slowestBlock);
    return 0;
}
