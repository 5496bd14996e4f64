// The audio path must never reach the heap: this binary counts every global allocation.

#include "VoiceTestSupport.h"
#include "engine/SynthEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

namespace
{
std::atomic<long> allocations{0};
} // namespace

// These replacements pair malloc with free themselves; once GCC inlines them (at -O1, the sanitizer
// build) it sees operator new's memory reach free and warns of a mismatch that is not there.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new (std::size_t size)
{
    allocations.fetch_add (1, std::memory_order_relaxed);
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size) { return operator new (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

using namespace morvane;
using namespace morvane::test;

TEST (NoAllocation, NotesAndRenderingAfterPrepare)
{
    auto engine = std::make_unique<SynthEngine>();
    engine->prepare (48000.0, 512);
    auto& p = engine->params;
    p.pianoLevel = p.ghostLevel = p.whisperLevel = p.bellLevel = 0.5f;
    p.chainLevel = p.symphonyLevel = p.organLevel = p.heartLevel = 0.5f;
    p.attack = 0.005f;
    p.release = 0.05f;
    std::vector<float> left (512), right (512);

    const long before = allocations.load();
    for (int round = 0; round < 3; ++round)
    {
        for (int i = 0; i < SynthEngine::numVoices; ++i)
            engine->voices[i].startNote (30 + 9 * i + round, 0.9f, p); // idle starts, then retriggers
        for (int block = 0; block < 40; ++block)
        {
            if (block == 20)
                for (auto& voice : engine->voices)
                    release (voice);
            for (auto& voice : engine->voices)
                if (!voice.isIdle())
                    renderWithWrell (voice, left.data(), right.data(), block % 2 == 0 ? 512 : 37, p);
        }
    }
    const long during = allocations.load() - before;
    EXPECT_EQ (during, 0);

    // The counter works: a vector of the engine's kind does reach it.
    std::vector<float> probe (8);
    EXPECT_GT (allocations.load() - before, during);
}
