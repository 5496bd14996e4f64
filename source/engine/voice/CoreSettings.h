#pragma once

#include "engine/ParameterSnapshot.h"
#include "engine/blocks/EngineMath.h"
#include "engine/voice/Voice.h"

#include <algorithm>
#include <cmath>

namespace morvane
{
// What the core (drone, sub, metal, air) takes from the parameters for a block, the same for
// every voice, whether it renders alone or in a group.
namespace core
{
    // Quieter than this, a source is neither updated nor rendered.
    constexpr float audibleLevel = 0.0001f;
    constexpr int controlBlock = 16;

    constexpr float driftRateScale[Voice::numDroneOscillators] = {0.6f, 0.8f, 1.0f, 1.2f, 1.4f};
    constexpr float detuneSpread[Voice::numDroneOscillators] = {0.0f, -1.0f, 1.0f, -0.45f, 0.55f};
    constexpr float dronePan[Voice::numDroneOscillators] = {0.5f, 0.15f, 0.85f, 0.35f, 0.65f};

    struct CoreSettings
    {
        float metalDampA;
        float metalDampB;
        float metalFeedback;
        float detuneCents;
        float fold;
        float filterQ;
        float airAmount;
        bool airSounds;
        float subLevel;
        // At level 0 the drone adds exactly nothing: its oscillators and walks move on unheard,
        // so raising the level finds them where they would be.
        bool droneSilent;
        float droneLevel;
        float metalLevel3;
        // Programs of the core alone pass every source's test per sample at once.
        bool anySource;
    };

    inline CoreSettings
    settingsFor (const ParameterSnapshot& p, float sampleRate, float subBoost, float airBoost) noexcept
    {
        const float sr = sampleRate;
        CoreSettings s;
        s.metalDampA = std::exp (-twoPi * (9000.0f * p.metalTone + 800.0f) / sr);
        s.metalDampB = std::exp (-twoPi * (7000.0f * p.metalTone + 600.0f) / sr);
        s.metalFeedback = std::min (std::max (0.135f * p.metalResonance + 0.86f, 0.0f), 0.997f);
        s.detuneCents = 45.0f * p.droneDetune;
        s.fold = 5.0f * p.droneFold + 1.0f;
        s.filterQ = 9.0f * p.resonance + 0.6f;
        s.airAmount = airBoost + p.airLevel;
        s.airSounds = s.airAmount > audibleLevel;
        s.subLevel = subBoost + p.droneSub;
        s.droneSilent = p.droneLevel == 0.0f;
        s.droneLevel = p.droneLevel;
        s.metalLevel3 = 3.0f * p.metalLevel;
        s.anySource = p.pianoLevel > audibleLevel || p.ghostLevel > audibleLevel || p.whisperLevel > audibleLevel ||
                      p.bellLevel > audibleLevel || p.chainLevel > audibleLevel || p.symphonyLevel > audibleLevel ||
                      p.organLevel > audibleLevel || p.heartLevel > audibleLevel;
        return s;
    }

    // The walks' rates and the metal's damping of one voice for the block.
    inline void setRates (Voice& voice, const CoreSettings& s, float driftRateHz, float airMotion) noexcept
    {
        const float sr = voice.sampleRate;
        for (int j = 0; j < Voice::numDroneOscillators; ++j)
            voice.droneDrift[j].increment = driftRateHz * driftRateScale[j] / sr;
        voice.pitchDrift.increment = driftRateHz * 0.3f / sr;
        const float airRate = 0.9f * airMotion + 0.08f;
        voice.airDrift[0].increment = airRate / sr;
        voice.airDrift[1].increment = airRate * 1.31f / sr;
        voice.metalDampA.coefficient = s.metalDampA;
        voice.metalDampB.coefficient = s.metalDampB;
    }

    inline float keyAirOf (float frequency) noexcept { return std::pow (frequency / 261.6f, 0.15f); }
    inline float keyCutoffOf (float frequency) noexcept { return std::pow (frequency / 261.6f, 0.5f); }
    inline float velocityGainOf (float velocity) noexcept { return (0.35f + 0.65f * velocity) * 0.5f; }

    // The voice filter's cut-off for a block, from its envelope's level.
    inline float filterCutoff (float keyCutoff, const ParameterSnapshot& p, float cutoffScale, float envLevel) noexcept
    {
        return keyCutoff * p.cutoff * cutoffScale * std::exp2 (5.0f * envLevel * p.envAmount);
    }
} // namespace core
} // namespace morvane
