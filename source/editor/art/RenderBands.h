#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <thread>

// The art's per-pixel work shared out between threads. Every band's pixels depend only on their own
// coordinates, so the result is the same however many threads run.
namespace morvane
{
// Starts a thread running job; throws, as std::thread's constructor does, when no thread can be had.
using ThreadStarter = std::thread (*) (std::function<void()> job);

// std::thread itself.
std::thread startThread (std::function<void()> job);

// A new image whose pixels the caller will all write, so they are not cleared. Fresh memory is handed
// over a page at a time as it is first touched, and on some virtual machines each of those faults costs
// tens of microseconds (the 12 MB background took thousands of them); the image's memory is asked for
// in large pages before anything touches it.
juce::Image unclearedImage (juce::Image::PixelFormat format, int width, int height);

// How many bands the art is split into: one per hardware thread, at most 8.
int renderBandCount();

// Runs job (band) for every band from 0 to bands - 1 and returns when all have run. Band 0 runs on the
// calling thread, the others on helpers started through start; a band whose helper cannot be started
// runs on the calling thread instead, so a system out of threads only makes it slower.
void runInBands (int bands, const std::function<void (int band)>& job, ThreadStarter start = startThread);
} // namespace morvane
