#pragma once

// The cases whose renders are kept as reference data: each sound source alone, each sting type,
// each distortion character and each master effect on its own, at 48 kHz in blocks of 512 with a
// fixed sequence of MIDI events and still parameters; then long holds with retriggered notes
// and parameters that move from block to block, at other rates and block sizes. The engine
// tests compare against the stored renders; the tool in tools/reference_renders writes them.

#include "engine/ParameterSnapshot.h"
#include "support/ReferenceData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace morvane::reference
{
constexpr double renderRate = 48000.0;
constexpr int renderBlock = 512;

// Overlapping notes of different velocities, one entering mid-block, and their releases.
const std::vector<MidiEvent>& voiceSequence();
// Two notes held for two seconds, long enough for the slow random walks to move.
const std::vector<MidiEvent>& heldSequence();
// Two stings on two slots: full velocity at the start, a softer, lower one half-way.
const std::vector<MidiEvent>& stingSequence();

struct EngineCase
{
    std::string name; // also the data file's name
    ParameterSnapshot params;
    const std::vector<MidiEvent>* events;
    int length; // samples rendered
    int stride; // every stride-th frame is kept
    double rate = renderRate;
    int block = renderBlock; // samples per audio callback
    // Sets the parameters that move, at the start of every block (seconds since the render's
    // start), after params has been copied in; null when they stay still.
    void (*automate) (ParameterSnapshot& p, double seconds) = nullptr;
    // Rounding differences grow with the length of a render: over 9 s an equivalent computation
    // in another order (fused multiply-adds throughout) moves samples by up to 8e-5.
    float tolerance = reference::tolerance;
};

// For the long renders: well above that, and well below what a changed pitch or level leaves.
constexpr float longTolerance = 5.0e-4f;

const std::vector<EngineCase>& engineCases();

// Prepares a fresh engine at the case's rate, and renders the case in its blocks, with the
// snapshot written at the start of each as the audio callback writes it, split at every event as
// the audio callback splits them, with denormals flushed as on the audio thread.
Render renderEngineCase (const EngineCase& c);

std::string engineReferencePath (const std::string& directory, const EngineCase& c);
} // namespace morvane::reference
