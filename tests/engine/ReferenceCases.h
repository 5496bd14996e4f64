#pragma once

// The cases whose renders are kept as reference data: each sound source alone, each sting type,
// each distortion character and each master effect on its own, all at 48 kHz with a fixed
// sequence of MIDI events. The engine tests compare against the stored renders; the tool in
// tools/reference_renders writes them.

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
};

const std::vector<EngineCase>& engineCases();

// Prepares a fresh engine at renderRate, sets the case's snapshot and renders the case in
// blocks of renderBlock, split at every event as the audio callback splits them, with
// denormals flushed as on the audio thread.
Render renderEngineCase (const EngineCase& c);

std::string engineReferencePath (const std::string& directory, const EngineCase& c);
} // namespace morvane::reference
