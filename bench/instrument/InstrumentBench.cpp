// Whole-instrument cost through MorvaneProcessor::processBlock at 48 kHz in 512-sample blocks,
// as a host drives it.
//
// Without arguments every case runs under Google Benchmark: "rt_fraction" is CPU time over the
// audio time rendered, the share of one core in real time; "slowest_block" is the longest single
// block over its own duration (0.0107 s), the figure that decides whether a host's buffer is ever
// missed. Both count the thread's CPU time, so time the scheduler gives to other programs on a
// busy machine does not count.
//
// "--list" prints the case names; "--count NAME" renders that case once, its measured span only
// through renderMeasuredBlock, for bench/count-instructions.sh to count under callgrind (wall
// time on a shared machine is noisy, instruction counts are not).

#include "engine/blocks/CompilerSpecific.h"
#include "processor/MorvaneProcessor.h"
#include "processor/ParameterTable.h"
#include "processor/state/FactoryPresets.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define MORVANE_START_COUNTING() CALLGRIND_START_INSTRUMENTATION
#else
#define MORVANE_START_COUNTING()
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double measuredSeconds = 2.0;

int blocksFor (double seconds) { return static_cast<int> (seconds * sampleRate / blockSize + 0.5); }

template <typename Field>
void setPlain (MorvaneProcessor& processor, Field field, float value)
{
    auto* parameter = processor.parameters.getParameter (morvane::findParameter (field)->id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Every master effect at its strongest, Blown Speaker being the distortion's costliest character
// besides Bitcrush.
void everyEffectFull (MorvaneProcessor& p)
{
    using S = morvane::ParameterSnapshot;
    for (auto field : {&S::ringMix, &S::morvane, &S::wrell, &S::wobble, &S::gateDepth, &S::distDrive, &S::delayMix,
                       &S::reverbMix, &S::reverbSize, &S::delayFeedback})
        setPlain (p, field, morvane::findParameter (field)->maximum);
    setPlain (p, &S::distType, 5.0f);
}

void everySourceFull (MorvaneProcessor& p)
{
    using S = morvane::ParameterSnapshot;
    for (auto field : {&S::droneLevel, &S::metalLevel, &S::airLevel, &S::pianoLevel, &S::whisperLevel, &S::bellLevel,
                       &S::chainLevel, &S::symphonyLevel, &S::organLevel, &S::heartLevel, &S::ghostLevel})
        setPlain (p, field, 1.0f);
}

void chordOn (juce::MidiBuffer& midi)
{
    for (int i = 0; i < 8; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + 5 * i, (juce::uint8) 100), 0);
}

// The MIDI of one block: block is the index since the start of the case.
using Events = std::function<void (int block, juce::MidiBuffer&)>;

struct Case
{
    std::string name;
    std::function<void (MorvaneProcessor&)> setup;
    Events events;
    int warmupBlocks; // rendered before the measured span, not counted
};

// Notes every 1/16 s, each held for eight notes' time, over four octaves below the sting zone;
// stings every 0.5 s, spread over their octave.
void worstCaseEvents (int block, juce::MidiBuffer& midi)
{
    constexpr int noteSpacing = static_cast<int> (sampleRate) / 16;
    const int start = block * blockSize;
    const auto noteOf = [] (int k) { return 36 + (k * 7) % 48; };
    for (int k = (start + noteSpacing - 1) / noteSpacing; k * noteSpacing < start + blockSize; ++k)
    {
        const int offset = k * noteSpacing - start;
        if (k >= 8)
            midi.addEvent (juce::MidiMessage::noteOff (1, noteOf (k - 8)), offset);
        midi.addEvent (juce::MidiMessage::noteOn (1, noteOf (k), (juce::uint8) 100), offset);
        if (k % 8 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 84 + (k / 8 * 5) % 24, (juce::uint8) 110), offset);
    }
}

const std::vector<Case>& cases()
{
    static const std::vector<Case> table = []
    {
        std::vector<Case> list;
        // A chord and its release, then a minute for the tails to die away.
        list.push_back ({"no_notes", [] (MorvaneProcessor&) {},
                         [] (int block, juce::MidiBuffer& midi)
                         {
                             if (block == 0)
                                 chordOn (midi);
                             if (block == blocksFor (1.0))
                                 midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
                         },
                         blocksFor (61.0)});
        const auto chord = [] (int block, juce::MidiBuffer& midi)
        {
            if (block == 0)
                chordOn (midi);
        };
        list.push_back ({"chord_default", [] (MorvaneProcessor&) {}, chord, 0});
        // One voice of that chord alone: with chord_default, what a sounding voice costs.
        list.push_back ({"note_default", [] (MorvaneProcessor&) {},
                         [] (int block, juce::MidiBuffer& midi)
                         {
                             if (block == 0)
                                 midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100), 0);
                         },
                         0});
        // The same chord 30 s on, when every drift walk has left its flat first segment.
        list.push_back ({"chord_held", [] (MorvaneProcessor&) {}, chord, blocksFor (30.0)});
        const auto& presets = morvane::factoryPresets();
        for (size_t i = 0; i < presets.size(); ++i)
        {
            std::string name = "chord_program_" + std::to_string (i);
            list.push_back (
                {name, [i] (MorvaneProcessor& p) { p.setCurrentProgram (static_cast<int> (i)); }, chord, 0});
        }
        list.push_back ({"worst_case",
                         [] (MorvaneProcessor& p)
                         {
                             everyEffectFull (p);
                             everySourceFull (p);
                         },
                         worstCaseEvents, blocksFor (2.0)});
        return list;
    }();
    return table;
}

std::unique_ptr<MorvaneProcessor> preparedFor (const Case& c)
{
    auto processor = std::make_unique<MorvaneProcessor>();
    c.setup (*processor);
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

// The only code callgrind counts in "--count" runs.
MORVANE_NOINLINE void
renderMeasuredBlock (MorvaneProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processor.processBlock (buffer, midi);
}

// Plays the case's unmeasured opening blocks; returns the first block to measure.
int warmUp (MorvaneProcessor& processor, const Case& c, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    int block = 0;
    for (; block < c.warmupBlocks; ++block)
    {
        midi.clear();
        c.events (block, midi);
        processor.processBlock (buffer, midi);
    }
    return block;
}

int countCase (const Case& c)
{
    auto processor = preparedFor (c);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int block = warmUp (*processor, c, buffer, midi);
    const int measured = blocksFor (measuredSeconds);
    MORVANE_START_COUNTING();
    for (int end = block + measured; block < end; ++block)
    {
        midi.clear();
        c.events (block, midi);
        renderMeasuredBlock (*processor, buffer, midi);
    }
    std::printf ("%s audio_seconds %.6f\n", c.name.c_str(), measured * blockSize / sampleRate);
    return 0;
}

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double> (t.tv_sec) + static_cast<double> (t.tv_nsec) * 1e-9;
}

struct Figures
{
    std::string name;
    double coreFraction;
    double slowestBlock;
};

// Filled by each run, printed in plain numbers after all have run.
std::vector<Figures>& figures()
{
    static std::vector<Figures> table;
    return table;
}

void timeCase (benchmark::State& state, const Case& c)
{
    auto processor = preparedFor (c);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int block = warmUp (*processor, c, buffer, midi);

    // Each iteration renders the measured span again; the case's events repeat with it.
    const int first = block;
    const int measured = blocksFor (measuredSeconds);
    double slowest = 0.0;
    const double cpuStart = threadCpuSeconds();
    for (auto _ : state)
    {
        for (int b = 0; b < measured; ++b)
        {
            midi.clear();
            c.events (first + b, midi);
            const double start = threadCpuSeconds();
            processor->processBlock (buffer, midi);
            slowest = std::max (slowest, threadCpuSeconds() - start);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            benchmark::ClobberMemory();
        }
    }

    const double cpu = threadCpuSeconds() - cpuStart;
    const double audioSeconds = measured * blockSize / sampleRate * static_cast<double> (state.iterations());
    const Figures result{c.name, cpu / audioSeconds, slowest / (blockSize / sampleRate)};
    state.counters["rt_fraction"] = result.coreFraction;
    state.counters["slowest_block"] = result.slowestBlock;
    // Google Benchmark runs a case more than once while it settles the iteration count; the last
    // run is the one it reports.
    auto& table = figures();
    const auto found = std::find_if (table.begin(), table.end(), [&] (const Figures& f) { return f.name == c.name; });
    if (found != table.end())
        *found = result;
    else
        table.push_back (result);
}
} // namespace

// Parameters and value trees expect the framework to be initialised.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    if (argc == 2 && std::strcmp (argv[1], "--list") == 0)
    {
        for (const auto& c : cases())
            std::printf ("%s\n", c.name.c_str());
        return 0;
    }
    if (argc == 3 && std::strcmp (argv[1], "--count") == 0)
    {
        for (const auto& c : cases())
            if (c.name == argv[2])
                return countCase (c);
        std::fprintf (stderr, "no case named %s\n", argv[2]);
        return 1;
    }

    for (const auto& c : cases())
        benchmark::RegisterBenchmark (c.name.c_str(), [&c] (benchmark::State& state) { timeCase (state, c); })
            ->Unit (benchmark::kMillisecond);
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf ("\n%-30s %14s %16s\n", "case (48 kHz, 512-sample blocks)", "share of core", "slowest block");
    for (const auto& f : figures())
        std::printf ("%-30s %13.4f%% %15.2f%%\n", f.name.c_str(), 100.0 * f.coreFraction, 100.0 * f.slowestBlock);
    return 0;
}
