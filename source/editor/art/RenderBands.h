#pragma once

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

// How many bands the art is split into: one per hardware thread, at most 8.
int renderBandCount();

// Runs job (band) for every band from 0 to bands - 1 and returns when all have run. Band 0 runs on the
// calling thread, the others on helpers started through start; a band whose helper cannot be started
// runs on the calling thread instead, so a system out of threads only makes it slower.
void runInBands (int bands, const std::function<void (int band)>& job, ThreadStarter start = startThread);
} // namespace morvane
