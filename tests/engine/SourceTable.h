/*
 * Puts each of the eight voice sound sources behind the same Held shape, so a test can start a
 * note of any of them at any sample rate and drive it with drive from SourceHarness.h. The Source
 * enum, allSources and sourceName list the sources in one order. startSource builds the chosen
 * source, sets its rate, starts the note at full velocity and captures the two character controls
 * in closures in the argument order each source's update and render expect.
 */
#pragma once

// Every voice sound source behind one shape, so a test can hold a note of each at any rate.

#include "engine/blocks/Xorshift32.h"
#include "engine/voice/BrokenPiano.h"
#include "engine/voice/DemonWhisper.h"
#include "engine/voice/GhostPiano.h"
#include "engine/voice/Heartbeat.h"
#include "engine/voice/HellsBells.h"
#include "engine/voice/PipeOrgan.h"
#include "engine/voice/RustyChains.h"
#include "engine/voice/TwistedStrings.h"

#include "SourceHarness.h"

#include <functional>
#include <memory>

namespace morvane::sourcetest
{
// One source held for a note: a and b are its two character controls (0 to 1).
struct Held
{
    std::function<void (int)> update;
    std::function<void (float&, float&)> render;
    std::shared_ptr<void> keepAlive;
};

enum class Source
{
    piano,
    whisper,
    bells,
    chains,
    strings,
    organ,
    heart,
    ghost
};

// Every enumerator in declaration order, so a test can loop over all sources.
constexpr Source allSources[] = {Source::piano,   Source::whisper, Source::bells, Source::chains,
                                 Source::strings, Source::organ,   Source::heart, Source::ghost};

inline const char* sourceName (Source source)
{
    switch (source)
    {
        case Source::piano:
            return "piano";
        case Source::whisper:
            return "whisper";
        case Source::bells:
            return "bells";
        case Source::chains:
            return "chains";
        case Source::strings:
            return "strings";
        case Source::organ:
            return "organ";
        case Source::heart:
            return "heart";
        case Source::ghost:
            return "ghost";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

template <typename Kind>
std::shared_ptr<Kind> sourceAt (float rate)
{
    auto s = std::make_shared<Kind>();
    // The rate is set on the source before any note starts; startSource relies on this.
    s->sampleRate = rate;
    return s;
}

// Starts a note of the source at full velocity, driven as the voice drives it.
inline Held startSource (Source source, float rate, int note, float a, float b)
{
    switch (source)
    {
        case Source::piano:
        {
            auto p = sourceAt<BrokenPiano> (rate);
            p->prepare (rate);
            p->startNote (note, noteHz (note), 1.0f, a);
            // Kept behind a shared_ptr so every copy of the render closure advances one generator,
            // and the fixed seed makes each run repeat.
            auto rng = std::make_shared<Xorshift32> (Xorshift32{0x2545F491u});
            return Held{[] (int) {}, [p, rng] (float& l, float& r) { p->render (*rng, l, r); }, p};
        }
        case Source::whisper:
        {
            auto w = sourceAt<DemonWhisper> (rate);
            w->startNote (note, noteHz (note));
            // The whisper's block update takes the controls as (a, b), its render as (b, a).
            return Held{[w, a, b] (int) { w->updateBlock (a, b); },
                        [w, a, b] (float& l, float& r) { w->render (b, a, l, r); }, w};
        }
        case Source::bells:
        {
            auto s = sourceAt<HellsBells> (rate);
            s->startNote (note, noteHz (note), 1.0f, a);
            return Held{[s] (int n) { s->updateBlock (n); }, [s] (float& l, float& r) { s->render (l, r); }, s};
        }
        case Source::chains:
        {
            auto s = sourceAt<RustyChains> (rate);
            s->startNote (note, noteHz (note), 1.0f);
            return Held{[s, a, b] (int) { s->updateBlock (a, b); },
                        [s, a, b] (float& l, float& r) { s->render (a, b, l, r); }, s};
        }
        case Source::strings:
        {
            auto s = sourceAt<TwistedStrings> (rate);
            s->startNote (note, noteHz (note), 1.0f);
            return Held{[s, a] (int n) { s->updateBlock (a, n); }, [s] (float& l, float& r) { s->render (l, r); }, s};
        }
        case Source::organ:
        {
            auto s = sourceAt<PipeOrgan> (rate);
            s->startNote (note, noteHz (note), 1.0f);
            return Held{[s, a, b] (int n) { s->updateBlock (a, b, n); }, [s] (float& l, float& r) { s->render (l, r); },
                        s};
        }
        case Source::heart:
        {
            auto s = sourceAt<Heartbeat> (rate);
            s->startNote (note, noteHz (note), 1.0f);
            // b sets the tempo from 30 (b = 0) to 200 (b = 1) beats per minute; the heart has no
            // block update.
            const float bpm = 30.0f + 170.0f * b;
            return Held{[] (int) {}, [s, a, bpm] (float& l, float& r) { s->render (bpm, a, l, r); }, s};
        }
        case Source::ghost:
        {
            auto g = sourceAt<GhostPiano> (rate);
            g->startNote (note, noteHz (note), 1.0f, a);
            auto rng = std::make_shared<Xorshift32> (Xorshift32{0x2545F491u});
            // The ghost piano is driven like the broken piano: no block update and a generator of
            // its own with the same fixed seed.
            return Held{[] (int) {}, [g, rng] (float& l, float& r) { g->render (*rng, l, r); }, g};
        }
    }
    // For a value outside the enumerators the Held has empty functions, and calling them throws
    // std::bad_function_call.
    return {};
}
} // namespace morvane::sourcetest
