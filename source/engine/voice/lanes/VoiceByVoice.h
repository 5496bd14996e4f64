/*
 * Gives sources that have no lanes of their own the same load, updateBlock, render and store
 * interface as the laned ones, by looping over the group's voices. The Calls type supplies three
 * static functions: of picks the source out of a Voice, update runs its control-rate step, and
 * render produces one stereo sample. The structs below adapt each source's own signature and pass
 * on only the parameters that source reads. Every voice renders its own object in place, so store
 * has nothing to copy and load only keeps the voice array.
 */
#pragma once

#include "engine/ParameterSnapshot.h"
#include "engine/voice/Voice.h"
#include "engine/voice/lanes/LaneCount.h"

namespace morvane::lanes
{
// A layered source's group form for a source without lanes of its own: each voice's source renders
// alone, as in a voice rendered alone, its outputs gathered into lanes. Calls names the source in a
// voice and its per-voice calls (see the ...Calls structs below).
template <typename Calls>
struct VoiceByVoice
{
    // The array passed to load is read on every update and render, so it must stay valid until
    // store.
    Voice* const* voices = nullptr;
    int numVoices = 0;

    void load (Voice* const* groupVoices, int count) noexcept
    {
        voices = groupVoices;
        numVoices = count;
    }

    void updateBlock (const ParameterSnapshot& p, int blockLength) noexcept
    {
        for (int v = 0; v < numVoices; ++v)
            Calls::update (Calls::of (*voices[v]), p, blockLength);
    }

    void render (const ParameterSnapshot& p, Xorshift32* voiceRng, FloatQuad& left, FloatQuad& right) noexcept
    {
        // Lanes at or past numVoices stay zero, so a group of fewer than four voices adds silence
        // there.
        alignas (16) float l[numLanes] = {};
        alignas (16) float r[numLanes] = {};
        for (int v = 0; v < numVoices; ++v)
            Calls::render (Calls::of (*voices[v]), voiceRng[v], p, l[v], r[v]);
        left = loadQuad (l);
        right = loadQuad (r);
    }

    // The sources rendered in place: nothing to write back.
    void store() noexcept {}
};

struct PianoCalls
{
    static BrokenPiano& of (Voice& v) noexcept { return v.piano; }
    // The pianos have no block-rate step here. They draw from the voice's generator during render
    // instead.
    static void update (BrokenPiano&, const ParameterSnapshot&, int) noexcept {}
    static void render (BrokenPiano& s, Xorshift32& rng, const ParameterSnapshot&, float& l, float& r) noexcept
    {
        s.render (rng, l, r);
    }
};

struct GhostCalls
{
    static GhostPiano& of (Voice& v) noexcept { return v.ghost; }
    static void update (GhostPiano&, const ParameterSnapshot&, int) noexcept {}
    static void render (GhostPiano& s, Xorshift32& rng, const ParameterSnapshot&, float& l, float& r) noexcept
    {
        s.render (rng, l, r);
    }
};

struct WhisperCalls
{
    static DemonWhisper& of (Voice& v) noexcept { return v.whisper; }
    static void update (DemonWhisper& s, const ParameterSnapshot& p, int) noexcept
    {
        s.updateBlock (p.whisperDemon, p.airMotion);
    }
    static void render (DemonWhisper& s, Xorshift32&, const ParameterSnapshot& p, float& l, float& r) noexcept
    {
        s.render (p.airMotion, p.whisperDemon, l, r);
    }
};

struct BellsCalls
{
    static HellsBells& of (Voice& v) noexcept { return v.bells; }
    static void update (HellsBells& s, const ParameterSnapshot&, int blockLength) noexcept
    {
        s.updateBlock (blockLength);
    }
    static void render (HellsBells& s, Xorshift32&, const ParameterSnapshot&, float& l, float& r) noexcept
    {
        s.render (l, r);
    }
};

struct ChainsCalls
{
    static RustyChains& of (Voice& v) noexcept { return v.chains; }
    // Rattle and rust go both to the block update and to every sample's render.
    static void update (RustyChains& s, const ParameterSnapshot& p, int) noexcept
    {
        s.updateBlock (p.chainRattle, p.chainRust);
    }
    static void render (RustyChains& s, Xorshift32&, const ParameterSnapshot& p, float& l, float& r) noexcept
    {
        s.render (p.chainRattle, p.chainRust, l, r);
    }
};

struct StringsCalls
{
    static TwistedStrings& of (Voice& v) noexcept { return v.strings; }
    static void update (TwistedStrings& s, const ParameterSnapshot& p, int blockLength) noexcept
    {
        s.updateBlock (p.symphonyTwist, blockLength);
    }
    static void render (TwistedStrings& s, Xorshift32&, const ParameterSnapshot&, float& l, float& r) noexcept
    {
        s.render (l, r);
    }
};

struct OrganCalls
{
    static PipeOrgan& of (Voice& v) noexcept { return v.organ; }
    static void update (PipeOrgan& s, const ParameterSnapshot& p, int blockLength) noexcept
    {
        s.updateBlock (p.organDement, p.organStops, blockLength);
    }
    static void render (PipeOrgan& s, Xorshift32&, const ParameterSnapshot&, float& l, float& r) noexcept
    {
        s.render (l, r);
    }
};

struct HeartCalls
{
    static Heartbeat& of (Voice& v) noexcept { return v.heart; }
    // The heartbeat has no block update. It takes its rate and panic at every sample instead.
    static void update (Heartbeat&, const ParameterSnapshot&, int) noexcept {}
    static void render (Heartbeat& s, Xorshift32&, const ParameterSnapshot& p, float& l, float& r) noexcept
    {
        s.render (p.heartRate, p.heartPanic, l, r);
    }
};
} // namespace morvane::lanes
