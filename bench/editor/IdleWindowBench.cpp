// CPU of an idle window on screen: an empty component of the editor's size in a desktop window,
// which shows what JUCE's own window machinery costs before the editor adds anything (its refresh
// timer, the timer thread, the message loop), then the editor in the same kind of window with the
// MORVANE macro at 0 and at full. Each runs for the same time in this process, one after the
// other, after a second to settle; the result is the process's CPU time (every thread) as a share
// of one core. Run it on a display (xvfb-run -a), and compare the lines of one run.
//
//     morvane_idle_window_bench [seconds]      seconds: of each measurement, 20 unless given

#include "editor/X11Errors.h"
#include "processor/MorvaneProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace juce
{
// The step of JUCE's own Linux event loop; with modal loops switched off, MessageManager has no
// runDispatchLoopUntil. Waits for the next event when none is queued, as the real loop does.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
void runMessagesFor (int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
    while (std::chrono::steady_clock::now() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}

double processCpuSeconds()
{
    timespec now{};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + static_cast<double> (now.tv_nsec) / 1.0e9;
}

// Shows content in a desktop window, lets it settle, then idles for seconds; percent of one core.
double idleShare (juce::Component& content, int seconds)
{
    juce::DocumentWindow window ("Idle", juce::Colours::black, 0, true);
    window.setContentNonOwned (&content, true);
    window.setVisible (true);
    runMessagesFor (1000);

    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = processCpuSeconds();
    runMessagesFor (seconds * 1000);
    const double cpu = processCpuSeconds() - cpuStart;
    const double wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    window.clearContentComponent();
    return 100.0 * cpu / wall;
}
} // namespace

int main (int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max (1, std::atoi (argv[1])) : 20;
    juce::ScopedJuceInitialiser_GUI juce;
    // A bare virtual display has no window manager; the standalone program ignores the errors its
    // missing atoms raise, and so does this.
    morvane_test::tolerateX11Errors();

    juce::Component empty;
    empty.setSize (1120, 896);
    const double emptyShare = idleShare (empty, seconds);

    // The MORVANE macro at 0 leaves the title still; at full it flickers as much as it can.
    double editorShares[2] = {};
    for (int full = 0; full < 2; ++full)
    {
        MorvaneProcessor processor;
        processor.parameters.getParameter ("wrell")->setValueNotifyingHost (full == 1 ? 1.0f : 0.0f);
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        editorShares[full] = idleShare (*editor, seconds);
    }

    std::printf ("empty window of the editor's size: %.2f %% of one core over %d s\n", emptyShare, seconds);
    std::printf ("the editor, MORVANE at 0:          %.2f %% of one core over %d s\n", editorShares[0], seconds);
    std::printf ("the editor, MORVANE at 100 %%:      %.2f %% of one core over %d s\n", editorShares[1], seconds);
    return 0;
}
