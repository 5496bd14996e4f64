#include "engine/voice/Voice.h"

#include "engine/blocks/EngineMath.h"
#include "engine/blocks/PolyBlep.h"
#include "engine/voice/NoteSeed.h"

#include <algorithm>
#include <cmath>

namespace morvane
{
namespace
{
    // Quieter than this, a source is neither updated nor rendered.
    constexpr float audibleLevel = 0.0001f;
    constexpr int controlBlock = 16;

    constexpr float driftRateScale[Voice::numDroneOscillators] = {0.6f, 0.8f, 1.0f, 1.2f, 1.4f};
    constexpr float detuneSpread[Voice::numDroneOscillators] = {0.0f, -1.0f, 1.0f, -0.45f, 0.55f};
    constexpr float dronePan[Voice::numDroneOscillators] = {0.5f, 0.15f, 0.85f, 0.35f, 0.65f};

    float envelopeCoefficient (float seconds, float sampleRate) noexcept
    {
        // Shrinks the distance to the target to about 1 % after the given time.
        return std::exp (-4.6f / std::max (sampleRate * seconds, 1.0f));
    }
} // namespace

void Voice::prepare (float rate, int voiceIndex)
{
    const auto seed = static_cast<uint32_t> (voiceIndex * 7919 + 1234);
    sampleRate = rate;
    rng.seed (seed);

    const auto metalLength = static_cast<int32_t> (rate / 15.0f) + 8;
    metalLineA.allocate (metalLength);
    metalLineB.allocate (metalLength);

    for (auto& phase : sawPhase)
        phase = rng.nextFloat();

    piano.prepare (rate);
    ghost.sampleRate = rate;
    whisper.sampleRate = rate;
    bells.sampleRate = rate;
    chains.sampleRate = rate;
    strings.sampleRate = rate;
    organ.sampleRate = rate;
    heart.sampleRate = rate;
    whisper.rng.seed (seed ^ 0x51ED27u);
    chains.rng.seed (seed ^ 0xC4A1u);
    strings.rng.seed (seed ^ 0x5F0Du);
}

void Voice::startNote (int newNote, float newVelocity, const ParameterSnapshot& params) noexcept
{
    note = newNote;
    velocity = newVelocity;
    frequency = 440.0f * std::exp2 (static_cast<float> (newNote - 69) / 12.0f);
    rng.seed (noteSeed (newNote, 0xC5E6902Cu));

    // A voice that is still sounding keeps its phases, walks and filter states so a retrigger
    // does not click.
    if (ampEnv.stage == Envelope::stageIdle)
    {
        filterL.resetState();
        filterR.resetState();
        metalLineA.clear();
        metalLineB.clear();
        for (int j = 0; j < numDroneOscillators; ++j)
        {
            sawPhase[j] = rng.nextFloat();
            droneDrift[j].restart();
        }
        pitchDrift.restart();
        airDrift[0].restart();
        airDrift[1].restart();
        subPhase = 0.0f;
        airFilter[0].resetState();
        airFilter[1].resetState();
    }

    const float sr = sampleRate;
    ampEnv.attackRate = 1.0f / std::max (sr * params.attack, 1.0f);
    ampEnv.decayCoef = envelopeCoefficient (params.decay, sr);
    ampEnv.releaseCoef = envelopeCoefficient (params.release, sr);
    ampEnv.sustain = params.sustain;
    filterEnv.attackRate = 1.0f / std::max (sr * std::max (0.6f * params.attack, 0.005f), 1.0f);
    filterEnv.decayCoef = envelopeCoefficient (1.5f * params.decay + 0.2f, sr);
    filterEnv.releaseCoef = envelopeCoefficient (params.release, sr);
    filterEnv.sustain = 0.0f;
    // Levels stay where they are, so a retriggered note attacks from its current level.
    ampEnv.stage = Envelope::stageAttack;
    filterEnv.stage = Envelope::stageAttack;

    // Every source starts whatever its level, so raising a level mid-note finds it in tune.
    piano.startNote (newNote, frequency, velocity, params.pianoBreak);
    ghost.startNote (newNote, frequency, velocity, params.ghostBreak);
    whisper.startNote (newNote, frequency);
    bells.startNote (newNote, frequency, velocity, params.bellSinister);
    chains.startNote (newNote, frequency, velocity);
    strings.startNote (newNote, frequency, velocity);
    organ.startNote (newNote, frequency, velocity);
    heart.startNote (newNote, frequency, velocity);
}

void renderVoice (Voice& voice,
                  float* left,
                  float* right,
                  int numSamples,
                  const ParameterSnapshot& params,
                  float driftDepthCents,
                  float driftRateHz,
                  float cutoffScale,
                  float subBoost,
                  float airBoost) noexcept
{
    const float sr = voice.sampleRate;
    const float f = voice.frequency;
    const auto& p = params;

    for (int j = 0; j < Voice::numDroneOscillators; ++j)
        voice.droneDrift[j].increment = driftRateHz * driftRateScale[j] / sr;
    voice.pitchDrift.increment = driftRateHz * 0.3f / sr;
    const float airRate = 0.9f * p.airMotion + 0.08f;
    voice.airDrift[0].increment = airRate / sr;
    voice.airDrift[1].increment = airRate * 1.31f / sr;
    const float keyAir = std::pow (f / 261.6f, 0.15f);
    const float keyCutoff = std::pow (f / 261.6f, 0.5f);
    voice.metalDampA.coefficient = std::exp (-twoPi * (9000.0f * p.metalTone + 800.0f) / sr);
    voice.metalDampB.coefficient = std::exp (-twoPi * (7000.0f * p.metalTone + 600.0f) / sr);
    const float metalFeedback = std::min (std::max (0.135f * p.metalResonance + 0.86f, 0.0f), 0.997f);
    const float detuneCents = 45.0f * p.droneDetune;
    const float fold = 5.0f * p.droneFold + 1.0f;
    const float filterQ = 9.0f * p.resonance + 0.6f;
    const float airAmount = airBoost + p.airLevel;
    const float subLevel = subBoost + p.droneSub;
    const float velocityGain = (0.35f + 0.65f * voice.velocity) * 0.5f;
    // At level 0 the drone adds exactly nothing: its oscillators and walks move on unheard, so
    // raising the level finds them where they would be.
    const bool droneSilent = p.droneLevel == 0.0f;

    for (int blockStart = 0; blockStart < numSamples; blockStart += controlBlock)
    {
        const int blockLength = std::min (controlBlock, numSamples - blockStart);

        const float fc = keyCutoff * p.cutoff * cutoffScale * std::exp2 (5.0f * voice.filterEnv.level * p.envAmount);
        SvfCoefficients (voice.filterL, fc, filterQ, sr);
        SvfCoefficients (voice.filterR, fc, filterQ, sr);
        for (int b = 0; b < 2; ++b)
        {
            // The segment's start value, not its glide, so the band moves in steps per segment.
            const float m = 0.5f * voice.airDrift[b].previous + 0.5f;
            SvfCoefficients (voice.airFilter[b], (1300.0f * m * m + 200.0f) * keyAir, 1.4f * m + 1.6f, sr);
        }
        if (p.organLevel > audibleLevel)
            voice.organ.updateBlock (p.organDement, p.organStops, blockLength);
        if (p.whisperLevel > audibleLevel)
            voice.whisper.updateBlock (p.whisperDemon, p.airMotion);
        if (p.bellLevel > audibleLevel)
            voice.bells.updateBlock (blockLength);
        if (p.chainLevel > audibleLevel)
            voice.chains.updateBlock (p.chainRattle, p.chainRust);
        if (p.symphonyLevel > audibleLevel)
            voice.strings.updateBlock (p.symphonyTwist, blockLength);

        // While a drift walk holds still (all through its first segment) it needs no cosine, and a
        // drone oscillator whose walk and the pitch walk both hold keeps its ratio for the block.
        const bool pitchHolds = voice.pitchDrift.holdsFor (blockLength);
        bool walkHolds[Voice::numDroneOscillators];
        float heldRatio[Voice::numDroneOscillators + 1] = {};
        const float heldDG = voice.pitchDrift.previous * driftDepthCents * 0.5f;
        for (int j = 0; j < Voice::numDroneOscillators; ++j)
        {
            walkHolds[j] = voice.droneDrift[j].holdsFor (blockLength);
            if (pitchHolds && walkHolds[j])
            {
                const float cents =
                    voice.droneDrift[j].previous * driftDepthCents + detuneCents * detuneSpread[j] + heldDG;
                heldRatio[j] = std::exp2 (cents / 1200.0f);
            }
        }
        if (pitchHolds)
            heldRatio[Voice::numDroneOscillators] = std::exp2 (heldDG / 1200.0f);
        const auto droneRatio = [&] (int j, float dG)
        {
            auto& walk = voice.droneDrift[j];
            walk.step (voice.rng);
            if (pitchHolds && walkHolds[j])
                return heldRatio[j];
            const float drift = walkHolds[j] ? walk.previous : walk.value();
            const float cents = drift * driftDepthCents + detuneCents * detuneSpread[j] + dG;
            return std::exp2 (cents / 1200.0f);
        };
        const bool airHolds = voice.airDrift[0].holdsFor (blockLength) && voice.airDrift[1].holdsFor (blockLength);

        for (int i = 0; i < blockLength; ++i)
        {
            voice.ampEnv.step();
            voice.filterEnv.step();

            float dG = heldDG;
            float ratioG = heldRatio[Voice::numDroneOscillators];
            voice.pitchDrift.step (voice.rng);
            if (!pitchHolds)
            {
                dG = voice.pitchDrift.value() * driftDepthCents * 0.5f;
                ratioG = std::exp2 (dG / 1200.0f);
            }

            float sumL = 0.0f;
            float sumR = 0.0f;
            float sub = 0.0f;
            voice.subPhase += 0.5f * f * ratioG / sr;
            if (voice.subPhase >= 1.0f)
                voice.subPhase -= 1.0f;
            if (droneSilent)
            {
                // Unheard, the oscillators only move on, exactly as they would sounding.
                for (int j = 0; j < Voice::numDroneOscillators; ++j)
                {
                    advanceSawPhase (voice.sawPhase[j], droneRatio (j, dG) * f / sr);
                }
            }
            else
            {
                for (int j = 0; j < Voice::numDroneOscillators; ++j)
                {
                    const float increment = droneRatio (j, dG) * f / sr;
                    const float saw = polyBlepSaw (voice.sawPhase[j], increment);
                    const float y = std::sin (0.5f * pi * fold * saw); // sine wavefolder
                    sumL += (1.0f - dronePan[j]) * y;
                    sumR += dronePan[j] * y;
                }
                sub = std::sin (twoPi * voice.subPhase) * subLevel;
            }
            const float droneL = 0.3f * sumL + sub;
            const float droneR = 0.3f * sumR + sub;

            // Two tanh-limited feedback loops excited by a faint noise; always running so they
            // ring on when the level is raised.
            const float fG = f * ratioG;
            const float excitation =
                voice.rng.nextBipolar() * (0.4f * std::fabs (voice.droneDrift[0].previous) + 0.6f) * 0.03f;
            const float rA = voice.metalLineA.read (sr / fG);
            const float rB = voice.metalLineB.read (sr / std::min (0.2f * sr, 2.756f * fG));
            const float mA = voice.metalDampA.step (rA);
            const float mB = voice.metalDampB.step (rB);
            voice.metalLineA.write (std::tanh (mA * metalFeedback + excitation));
            voice.metalLineB.write (std::tanh (mB * metalFeedback * 0.985f + excitation));

            float airL = 0.0f;
            float airR = 0.0f;
            if (!(airAmount > audibleLevel))
            {
                // Both walks still advance and draw; only their unheard values are skipped.
                voice.airDrift[0].step (voice.rng);
                voice.airDrift[1].step (voice.rng);
            }
            else
            {
                voice.airDrift[0].step (voice.rng);
                voice.airDrift[1].step (voice.rng);
                const float gA = airHolds ? voice.airDrift[0].previous : voice.airDrift[0].value();
                const float gB = airHolds ? voice.airDrift[1].previous : voice.airDrift[1].value();
                const float nA = voice.rng.nextBipolar();
                const float nB = voice.rng.nextBipolar();
                const float bandA = voice.airFilter[0].tick (nA).band;
                const float bandB = voice.airFilter[1].tick (nB).band;
                const float hA = 0.5f * gA + 0.5f;
                const float hB = 0.5f * gB + 0.5f;
                airL = (0.85f * hA * hA + 0.15f) * bandA * 3.6f;
                airR = (0.85f * hB * hB + 0.15f) * bandB * 3.6f;
            }

            float mixL = p.droneLevel * droneL + 3.0f * p.metalLevel * (1.6f * mA + 0.7f * mB) + airAmount * airL;
            float mixR = p.droneLevel * droneR + 3.0f * p.metalLevel * (0.9f * mA + 1.4f * mB) + airAmount * airR;

            float sL = 0.0f;
            float sR = 0.0f;
            if (p.pianoLevel > audibleLevel)
            {
                voice.piano.render (voice.rng, sL, sR);
                mixL += p.pianoLevel * sL;
                mixR += p.pianoLevel * sR;
            }
            if (p.ghostLevel > audibleLevel)
            {
                voice.ghost.render (voice.rng, sL, sR);
                mixL += p.ghostLevel * sL;
                mixR += p.ghostLevel * sR;
            }
            if (p.whisperLevel > audibleLevel)
            {
                voice.whisper.render (p.airMotion, p.whisperDemon, sL, sR);
                mixL += p.whisperLevel * sL;
                mixR += p.whisperLevel * sR;
            }
            if (p.bellLevel > audibleLevel)
            {
                voice.bells.render (sL, sR);
                mixL += p.bellLevel * sL;
                mixR += p.bellLevel * sR;
            }
            if (p.chainLevel > audibleLevel)
            {
                voice.chains.render (p.chainRattle, p.chainRust, sL, sR);
                mixL += p.chainLevel * sL;
                mixR += p.chainLevel * sR;
            }
            if (p.symphonyLevel > audibleLevel)
            {
                voice.strings.render (sL, sR);
                mixL += p.symphonyLevel * sL;
                mixR += p.symphonyLevel * sR;
            }
            if (p.organLevel > audibleLevel)
            {
                voice.organ.render (sL, sR);
                mixL += p.organLevel * sL;
                mixR += p.organLevel * sR;
            }
            if (p.heartLevel > audibleLevel)
            {
                voice.heart.render (p.heartRate, p.heartPanic, sL, sR);
                mixL += p.heartLevel * sL;
                mixR += p.heartLevel * sR;
            }

            const float outL = voice.filterL.tick (mixL).low;
            const float outR = voice.filterR.tick (mixR).low;

            const float gain = velocityGain * voice.ampEnv.level;
            left[blockStart + i] += gain * outL;
            right[blockStart + i] += gain * outR;
        }
    }
}
} // namespace morvane
