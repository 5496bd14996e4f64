/*
 * Holds a note of each of seven voice sound sources for thirty seconds at 48 kHz and checks that
 * the output stays finite, stays under a fixed ceiling and grows no louder late than early. A
 * table pairs each source's name with a start function that builds the source, starts the note and
 * wraps its per-block update and per-sample render in a Held. The test feeds those closures to
 * drive from SourceHarness.h, which calls update at the start of each 16-sample block and render
 * for each sample.
 */
#include "SourceHarness.h"

#include "engine/BrokenPiano.h"
#include "engine/DemonWhisper.h"
#include "engine/Heartbeat.h"
#include "engine/HellsBells.h"
#include "engine/PipeOrgan.h"
#include "engine/RustyChains.h"
#include "engine/TwistedStrings.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace morvane;
using namespace morvane::sourcetest;

namespace
{
constexpr float rate = 48000.0f;

// One source held for a note: a and b are its two character controls (0 to 1).
struct Held
{
    // Called at the start of each block with its length; sources without a block update get a
    // no-op.
    std::function<void (int)> update;
    std::function<void (float&, float&)> render;
    // Owns the source through a type-erased pointer for as long as the Held lives.
    std::shared_ptr<void> keepAlive;
};

using Start = Held (*) (int note, float a, float b);

template <typename Source>
std::shared_ptr<Source> made()
{
    // The rate is set on the source before any note is started; the piano also gets prepare
    // (rate).
    auto s = std::make_shared<Source>();
    s->sampleRate = rate;
    return s;
}

const struct
{
    const char* name;
    Start start;
} sources[] = {
    {"piano",
     [] (int note, float a, float)
     {
         auto p = made<BrokenPiano>();
         p->prepare (rate);
         p->startNote (note, noteHz (note), 1.0f, a);
         // The piano's render draws from a generator passed in; holding it behind a shared_ptr
         // means every copy of the render closure advances one state, and the fixed seed makes
         // each run repeat.
         auto rng = std::make_shared<Xorshift32> (Xorshift32{0x2545F491u});
         return Held{[] (int) {}, [p, rng] (float& l, float& r) { p->render (*rng, l, r); }, p};
     }},
    {"whisper",
     [] (int note, float a, float b)
     {
         auto w = made<DemonWhisper>();
         w->startNote (note, noteHz (note));
         // The whisper's block update takes the controls as (a, b), its render as (b, a).
         return Held{[w, a, b] (int) { w->updateBlock (a, b); },
                     [w, a, b] (float& l, float& r) { w->render (b, a, l, r); }, w};
     }},
    {"bells",
     [] (int note, float a, float)
     {
         auto s = made<HellsBells>();
         s->startNote (note, noteHz (note), 1.0f, a);
         return Held{[s] (int n) { s->updateBlock (n); }, [s] (float& l, float& r) { s->render (l, r); }, s};
     }},
    {"chains",
     [] (int note, float a, float b)
     {
         auto s = made<RustyChains>();
         s->startNote (note, noteHz (note), 1.0f);
         return Held{[s, a, b] (int) { s->updateBlock (a, b); },
                     [s, a, b] (float& l, float& r) { s->render (a, b, l, r); }, s};
     }},
    {"strings",
     [] (int note, float a, float)
     {
         auto s = made<TwistedStrings>();
         s->startNote (note, noteHz (note), 1.0f);
         return Held{[s, a] (int n) { s->updateBlock (a, n); }, [s] (float& l, float& r) { s->render (l, r); }, s};
     }},
    {"organ",
     [] (int note, float a, float b)
     {
         auto s = made<PipeOrgan>();
         s->startNote (note, noteHz (note), 1.0f);
         return Held{[s, a, b] (int n) { s->updateBlock (a, b, n); }, [s] (float& l, float& r) { s->render (l, r); },
                     s};
     }},
    {"heart",
     [] (int note, float a, float b)
     {
         auto s = made<Heartbeat>();
         s->startNote (note, noteHz (note), 1.0f);
         // b sets the tempo: 0 gives 30 beats per minute and 1 gives 200; the heart has no block
         // update.
         const float bpm = 30.0f + 170.0f * b;
         return Held{[] (int) {}, [s, a, bpm] (float& l, float& r) { s->render (bpm, a, l, r); }, s};
     }},
};
} // namespace

TEST (SoundSources, EveryHeldNoteStaysFiniteAndBoundedForThirtySeconds)
{
    NoDenormals noDenormals;
    for (const auto& source : sources)
        for (int note : {0, 60, 127})
            for (float a : {0.0f, 1.0f})
                for (float b : {0.0f, 1.0f})
                {
                    // Notes 0 and 127 are held only with both controls at 0 or both at 1, so each
                    // source runs eight times: four corners at note 60 and two at each end of the
                    // keyboard.
                    if (note != 60 && a != b) // every corner of the controls on the middle key only
                        continue;
                    auto held = source.start (note, a, b);
                    const auto out = drive (30 * 48000, held.update, held.render);
                    SCOPED_TRACE (std::string (source.name) + " note " + std::to_string (note) + " a " +
                                  std::to_string (a) + " b " + std::to_string (b));
                    EXPECT_TRUE (allFinite (out.left) && allFinite (out.right));
                    // The loudest corners (the top piano key's thump, the lowest rusty chains) reach a
                    // few tens; an unstable loop would run far past that, or to infinity.
                    const float loudest = std::max (peak (out.left), peak (out.right));
                    EXPECT_LT (loudest, 100.0f);
                    // And nothing builds up while the note is held.
                    const size_t twentySeconds = 20 * 48000;
                    auto peakFrom = [&] (size_t from, size_t to)
                    {
                        float m = 0.0f;
                        for (size_t i = from; i < to; ++i)
                            m = std::max ({m, std::abs (out.left[i]), std::abs (out.right[i])});
                        return m;
                    };
                    // The peak of the last ten seconds may be at most 1.5 times the peak of the
                    // first twenty; the 1e-6 lets a source that is silent throughout pass.
                    EXPECT_LE (peakFrom (twentySeconds, out.left.size()), 1.5f * peakFrom (0, twentySeconds) + 1e-6f);
                }
}
