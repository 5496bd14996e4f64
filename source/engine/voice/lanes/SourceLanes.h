#pragma once

#include "engine/ParameterSnapshot.h"
#include "engine/voice/CoreSettings.h"
#include "engine/voice/Voice.h"
#include "engine/voice/lanes/GhostLanes.h"
#include "engine/voice/lanes/HeartLanes.h"
#include "engine/voice/lanes/OrganLanes.h"
#include "engine/voice/lanes/PianoLanes.h"
#include "engine/voice/lanes/StringsLanes.h"
#include "engine/voice/lanes/VoiceByVoice.h"
#include "engine/voice/lanes/WhisperLanes.h"

namespace morvane::lanes
{
using core::audibleLevel;

// Each layered source's group form: its own lanes once it has them, else its voices one by one.
// Every slot type has load, updateBlock, render (one sample of every lane, unscaled) and store.

// The broken piano.
using PianoSlot = PianoLanes;

// The ghost piano.
using GhostSlot = GhostLanes;

// The demon whispers.
using WhisperSlot = WhisperLanes;

// The bells.
using BellsSlot = VoiceByVoice<BellsCalls>;

// The rusty chains.
using ChainsSlot = VoiceByVoice<ChainsCalls>;

// The twisted strings.
using StringsSlot = StringsLanes;

// The pipe organ.
using OrganSlot = OrganLanes;

// The heartbeat.
using HeartSlot = HeartLanes;

// A group's layered sources for one render call: only the audible ones are loaded, updated,
// rendered and stored. Each voice's outputs are scaled by their levels and added to its mix in the
// same order, with the same arithmetic, as renderLayeredSources does for a voice alone.
struct LayeredSourceLanes
{
    PianoSlot piano;
    GhostSlot ghost;
    WhisperSlot whisper;
    BellsSlot bells;
    ChainsSlot chains;
    StringsSlot strings;
    OrganSlot organ;
    HeartSlot heart;
    bool pianoOn = false;
    bool ghostOn = false;
    bool whisperOn = false;
    bool bellsOn = false;
    bool chainsOn = false;
    bool stringsOn = false;
    bool organOn = false;
    bool heartOn = false;

    void load (Voice* const* voices, int numVoices, const ParameterSnapshot& p) noexcept;
    void updateBlock (const ParameterSnapshot& p, int blockLength) noexcept;
    void render (const ParameterSnapshot& p, Xorshift32* voiceRng, FloatQuad& mixL, FloatQuad& mixR) noexcept;
    void store() noexcept;

    // Whether render draws from the voices' generators (the pianos do).
    bool drawsFromGenerators() const noexcept { return pianoOn || ghostOn; }
};

// The layered sources' control-rate updates for the next blockLength samples of one voice.
void updateLayeredSources (Voice& voice, const ParameterSnapshot& p, int blockLength) noexcept;

// One sample of one voice's layered sources, each scaled by its level and added to the mix in
// turn; the pianos draw from the voice's generator.
void renderLayeredSources (
    Voice& voice, Xorshift32& rng, const ParameterSnapshot& p, float& mixL, float& mixR) noexcept;
} // namespace morvane::lanes
