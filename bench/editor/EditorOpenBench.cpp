// Time to open the editor, as a host does when the user opens the plug-in window: the processor's
// createEditor, which builds every control, lays them out and has the background art ready.
//
// "cold" is the first opening in a fresh process (fonts, typefaces and the art made for the first
// time); it is measured in child processes of this program, one opening each, and the median is
// reported. "warm" is a later opening in the same process (the median of several). Times are wall
// clock, in milliseconds; for the cold openings the CPU time of the whole process during the opening
// (every thread's) is given too, since on a busy machine the art's threads wait for a core and the
// wall time says more about the machine than about the work. Run it on a display (xvfb-run -a) like
// the editor tests.
//
//     morvane_editor_bench [runs]      runs: cold processes and warm openings, 7 unless given

#include "processor/MorvaneProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace
{
double processCpuMilliseconds()
{
    timespec now{};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &now);
    return 1000.0 * static_cast<double> (now.tv_sec) + static_cast<double> (now.tv_nsec) / 1.0e6;
}

struct Opening
{
    double wall, cpu;
};

Opening openOnce (MorvaneProcessor& processor)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = processCpuMilliseconds();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    const double cpuEnd = processCpuMilliseconds();
    const auto end = std::chrono::steady_clock::now();
    editor.reset();
    return {std::chrono::duration<double, std::milli> (end - start).count(), cpuEnd - cpuStart};
}

double openOnceMilliseconds (MorvaneProcessor& processor) { return openOnce (processor).wall; }

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const auto n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

juce::String list (const std::vector<double>& values)
{
    juce::StringArray texts;
    for (auto v : values)
        texts.add (juce::String (v, 1));
    return texts.joinIntoString (" ");
}

// One opening in this fresh process, printed for the parent.
int runSingleCold()
{
    MorvaneProcessor processor;
    const auto opening = openOnce (processor);
    std::printf ("%.3f %.3f\n", opening.wall, opening.cpu);
    return 0;
}

int runBench (int runs)
{
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();

    std::vector<double> cold, coldCpu;
    for (int i = 0; i < runs; ++i)
    {
        juce::ChildProcess child;
        if (!child.start (juce::StringArray{self, "--single-cold"}, juce::ChildProcess::wantStdOut))
        {
            std::fprintf (stderr, "could not start %s\n", self.toRawUTF8());
            return 1;
        }
        const auto output = child.readAllProcessOutput().trim();
        if (child.getExitCode() != 0 || output.isEmpty())
        {
            std::fprintf (stderr, "cold run failed: %s\n", output.toRawUTF8());
            return 1;
        }
        const auto fields = juce::StringArray::fromTokens (output, " ", "");
        cold.push_back (fields[0].getDoubleValue());
        coldCpu.push_back (fields[1].getDoubleValue());
    }

    MorvaneProcessor processor;
    const double first = openOnceMilliseconds (processor);
    std::vector<double> warm;
    for (int i = 0; i < runs; ++i)
        warm.push_back (openOnceMilliseconds (processor));

    const double coldMedian = median (cold);
    const double warmMedian = median (warm);
    std::printf ("cold opening, ms (median of %d processes): %.1f   [%s]\n", runs, coldMedian, list (cold).toRawUTF8());
    std::printf ("cold opening, CPU ms of all threads (median): %.1f   [%s]\n", median (coldCpu),
                 list (coldCpu).toRawUTF8());
    std::printf ("first opening in this process, ms: %.1f\n", first);
    std::printf ("warm opening, ms (median of %d): %.1f   [%s]\n", runs, warmMedian, list (warm).toRawUTF8());
    std::printf ("warm / cold: %.1f %%\n", 100.0 * warmMedian / coldMedian);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    if (argc > 1 && juce::String (argv[1]) == "--single-cold")
        return runSingleCold();

    const int runs = argc > 1 ? std::max (1, juce::String (argv[1]).getIntValue()) : 7;
    return runBench (runs);
}
