#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// The step of JUCE's own Linux event loop (its plug-in client pumps with it). Modal loops are switched off in
// this build, which also removes MessageManager::runDispatchLoopUntil.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace morvane_test
{
// Runs what the message loop has queued, including what those messages post in turn, until a pass finds
// nothing: posted steps, button clicks and modal results all arrive this way.
inline void dispatchPendingMessages()
{
    for (int idlePasses = 0; idlePasses < 3;)
    {
        if (juce::dispatchNextMessageOnSystemQueue (true))
            idlePasses = 0;
        else
            ++idlePasses;
    }
}

// For what arrives from outside the loop (a child process): pumps until the condition holds or time is up.
template <typename Condition>
bool dispatchUntil (Condition condition, int timeoutMilliseconds = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        if (!juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (5);
    }
    return true;
}
} // namespace morvane_test
