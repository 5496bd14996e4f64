#include "engine/voice/Voice.h"

#include "engine/blocks/EngineMath.h"
#include "engine/blocks/LaneMath.h"
#include "engine/voice/CoreSettings.h"
#include "engine/voice/NoteSeed.h"
#include "engine/voice/lanes/SourceLanes.h"

#include <algorithm>
#include <cmath>

namespace morvane
{
namespace
{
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

namespace
{
    // The core's per-sample state in lanes. Walk lanes: the five drone walks, the pitch walk and
    // the two air walks. Oscillator lanes: the five drone saws, the sub, two unused.
    constexpr int pitchLane = 5;
    constexpr int airLane = 6;
    constexpr int subLane = 5;

    struct CoreLanes
    {
        alignas (16) float previous[8];
        alignas (16) float next[8];
        alignas (16) float phase[8];
        alignas (16) float increment[8];
        alignas (16) float oscPhase[8];

        void load (const Voice& voice) noexcept
        {
            const RandomWalk* walks[8] = {&voice.droneDrift[0], &voice.droneDrift[1], &voice.droneDrift[2],
                                          &voice.droneDrift[3], &voice.droneDrift[4], &voice.pitchDrift,
                                          &voice.airDrift[0],   &voice.airDrift[1]};
            for (int l = 0; l < 8; ++l)
            {
                previous[l] = walks[l]->previous;
                next[l] = walks[l]->next;
                phase[l] = walks[l]->phase;
                increment[l] = walks[l]->increment;
                oscPhase[l] = 0.0f;
            }
            for (int j = 0; j < Voice::numDroneOscillators; ++j)
                oscPhase[j] = voice.sawPhase[j];
            oscPhase[subLane] = voice.subPhase;
        }

        void storeInto (Voice& voice) const noexcept
        {
            RandomWalk* walks[8] = {&voice.droneDrift[0], &voice.droneDrift[1], &voice.droneDrift[2],
                                    &voice.droneDrift[3], &voice.droneDrift[4], &voice.pitchDrift,
                                    &voice.airDrift[0],   &voice.airDrift[1]};
            for (int l = 0; l < 8; ++l)
            {
                walks[l]->previous = previous[l];
                walks[l]->next = next[l];
                walks[l]->phase = phase[l];
            }
            for (int j = 0; j < Voice::numDroneOscillators; ++j)
                voice.sawPhase[j] = oscPhase[j];
            voice.subPhase = oscPhase[subLane];
        }

        bool holdsFor (int lane, int numSamples) const noexcept
        {
            return RandomWalk{previous[lane], next[lane], phase[lane], increment[lane]}.holdsFor (numSamples);
        }

        // RandomWalk::step's segment end, for a lane whose phase has already advanced.
        void endSegmentIfDue (int lane, Xorshift32& rng) noexcept
        {
            if (phase[lane] >= 1.0f)
            {
                previous[lane] = next[lane];
                phase[lane] -= 1.0f;
                next[lane] = rng.nextBipolar();
            }
        }
    };

    // RandomWalk::value on every lane.
    inline void walkValues (const CoreLanes& lanes, FloatQuad& low, FloatQuad& high) noexcept
    {
        const FloatQuad prevLow = loadQuad (lanes.previous);
        const FloatQuad prevHigh = loadQuad (lanes.previous + 4);
        const FloatQuad cosLow = cosFloatQuad (pi * loadQuad (lanes.phase));
        const FloatQuad cosHigh = cosFloatQuad (pi * loadQuad (lanes.phase + 4));
        low = prevLow + (loadQuad (lanes.next) - prevLow) * (0.5f - 0.5f * cosLow);
        high = prevHigh + (loadQuad (lanes.next + 4) - prevHigh) * (0.5f - 0.5f * cosHigh);
    }

    // The metal's two loops read and written as a lane pair, as DelayLine's read and write do.
    struct MetalLines
    {
        float* lineA;
        float* lineB;
        MaskQuad writeIndex;
        MaskQuad mask;
        FloatQuad length;
        FloatQuad longest;

        MetalLines (DelayLine& a, DelayLine& b) noexcept :
            lineA (a.buffer.data()),
            lineB (b.buffer.data()), writeIndex{a.writeIndex, b.writeIndex, 0, 0}, mask{a.mask, b.mask, 0, 0},
            length{static_cast<float> (a.mask + 1), static_cast<float> (b.mask + 1), 1.0f, 1.0f},
            longest{static_cast<float> (a.mask - 2), static_cast<float> (b.mask - 2), 1.0f, 1.0f}
        {
        }

        // Each delay held between 1 and its line's mask - 2 samples.
        FloatQuad heldDelays (FloatQuad delays) const noexcept
        {
            const FloatQuad d = maxLanes (delays, splatQuad (1.0f));
            return minLanes (longest, d);
        }

        FloatQuad read (FloatQuad heldDelays) const noexcept
        {
            FloatQuad pos = toFloats (writeIndex) - heldDelays;
            // The delay is shorter than the line, so one wrap is enough.
            pos = selectQuad (pos < 0.0f, pos + length, pos);
            const MaskQuad i = truncatedToInts (pos);
            const FloatQuad frac = pos - toFloats (i);
            const MaskQuad at = i & mask;
            const MaskQuad after = (i + 1) & mask;
            const FloatQuad a = {lineA[at[0]], lineB[at[1]], 0.0f, 0.0f};
            const FloatQuad b = {lineA[after[0]], lineB[after[1]], 0.0f, 0.0f};
            return a + (b - a) * frac;
        }

        void write (FloatQuad values) noexcept
        {
            lineA[writeIndex[0]] = values[0];
            lineB[writeIndex[1]] = values[1];
            writeIndex = (writeIndex + 1) & mask;
        }
    };

    // The two loops' delays in samples for the common pitch fG.
    inline FloatQuad metalDelays (float sr, float fG) noexcept
    {
        return FloatQuad{sr / fG, sr / std::min (0.2f * sr, 2.756f * fG), 0.0f, 0.0f};
    }

    struct DroneTuning
    {
        FloatQuad centsScale; // driftDepthCents on the drone lanes
        FloatQuad detuneLow;  // detuneCents x spread, lanes 0-3
        float detuneHigh;     // the same for lane 4
        float driftDepthCents;
        FloatQuad frequencyLow;  // f on the saw lanes
        FloatQuad frequencyHigh; // f, f / 2 for the sub, unused lanes
        float sampleRate;
    };

    // Phase increments of the oscillator lanes from the walk values; the sub's (lane 5) is also
    // the common ratio's, returned in ratioG.
    inline void oscillatorIncrements (const DroneTuning& t,
                                      FloatQuad walkLow,
                                      FloatQuad walkHigh,
                                      FloatQuad& low,
                                      FloatQuad& high,
                                      float& ratioG) noexcept
    {
        const float dG = walkHigh[pitchLane - 4] * t.driftDepthCents * 0.5f;
        const FloatQuad centsLow = walkLow * t.centsScale + t.detuneLow + dG;
        const float cents4 = walkHigh[0] * t.driftDepthCents + t.detuneHigh + dG;
        const FloatQuad centsHigh = {cents4, dG, 0.0f, 0.0f};
        const FloatQuad ratioLow = exp2FloatQuad (centsLow / 1200.0f);
        const FloatQuad ratioHigh = exp2FloatQuad (centsHigh / 1200.0f);
        ratioG = ratioHigh[1];
        low = ratioLow * t.frequencyLow / t.sampleRate;
        // The unused lanes step by a half, which keeps them finite.
        high = ratioHigh * t.frequencyHigh / t.sampleRate + FloatQuad{0.0f, 0.0f, 0.5f, 0.5f};
    }

} // namespace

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
    const core::CoreSettings s = core::settingsFor (p, sr, subBoost, airBoost);
    core::setRates (voice, s, driftRateHz, p.airMotion);
    const float keyAir = core::keyAirOf (f);
    const float keyCutoff = core::keyCutoffOf (f);
    const float metalFeedback = s.metalFeedback;
    const float detuneCents = s.detuneCents;
    const float fold = s.fold;
    const float filterQ = s.filterQ;
    const float airAmount = s.airAmount;
    const bool airSounds = s.airSounds;
    const float subLevel = s.subLevel;
    const float velocityGain = core::velocityGainOf (voice.velocity);
    const bool droneSilent = s.droneSilent;
    const float droneLevel = s.droneLevel;
    const float metalLevel3 = s.metalLevel3;
    const bool anySource = s.anySource;

    const DroneTuning tuning{FloatQuad{driftDepthCents, driftDepthCents, driftDepthCents, driftDepthCents},
                             FloatQuad{detuneCents * core::detuneSpread[0], detuneCents * core::detuneSpread[1],
                                       detuneCents * core::detuneSpread[2], detuneCents * core::detuneSpread[3]},
                             detuneCents * core::detuneSpread[4],
                             driftDepthCents,
                             FloatQuad{f, f, f, f},
                             FloatQuad{f, 0.5f * f, 0.0f, 0.0f},
                             sr};
    // The folder's gain on the saw lanes, 2 pi on the sub's phase.
    const float foldGain = 0.5f * pi * fold;
    const FloatQuad argScaleHigh = {foldGain, twoPi, 0.0f, 0.0f};
    const MaskQuad subLaneMask = {0, -1, 0, 0};
    const FloatQuad panLeftLow = {1.0f - core::dronePan[0], 1.0f - core::dronePan[1], 1.0f - core::dronePan[2],
                                  1.0f - core::dronePan[3]};
    const FloatQuad panRightLow = {core::dronePan[0], core::dronePan[1], core::dronePan[2], core::dronePan[3]};
    const FloatQuad pan4 = {1.0f - core::dronePan[4], core::dronePan[4], 0.0f, 0.0f};
    // The left and right (or A and B) halves of the rest share the lanes 0 and 1 of a quad.
    const FloatQuad metalFromA = {1.6f, 0.9f, 0.0f, 0.0f};
    const FloatQuad metalFromB = {0.7f, 1.4f, 0.0f, 0.0f};
    const FloatQuad feedbackShare = {1.0f, 0.985f, 0.0f, 0.0f};

    // Everything the loop touches per sample lives in locals, written back at the end: the
    // buffers' stores would otherwise force reloads of every field.
    CoreLanes lanes;
    lanes.load (voice);
    Xorshift32 rng = voice.rng;
    Envelope ampEnv = voice.ampEnv;
    Envelope filterEnv = voice.filterEnv;
    Svf filterL = voice.filterL;
    Svf filterR = voice.filterR;
    Svf airFilterA = voice.airFilter[0];
    Svf airFilterB = voice.airFilter[1];
    SvfQuad filters;
    filters.ic1eq = FloatQuad{filterL.ic1eq, filterR.ic1eq, 0.0f, 0.0f};
    filters.ic2eq = FloatQuad{filterL.ic2eq, filterR.ic2eq, 0.0f, 0.0f};
    SvfQuad airFilters;
    airFilters.ic1eq = FloatQuad{airFilterA.ic1eq, airFilterB.ic1eq, 0.0f, 0.0f};
    airFilters.ic2eq = FloatQuad{airFilterA.ic2eq, airFilterB.ic2eq, 0.0f, 0.0f};
    FloatQuad damp = {voice.metalDampA.state, voice.metalDampB.state, 0.0f, 0.0f};
    const FloatQuad dampCoefficient = {voice.metalDampA.coefficient, voice.metalDampB.coefficient, 0.0f, 0.0f};
    MetalLines loops (voice.metalLineA, voice.metalLineB);
    FloatQuad oscLow = loadQuad (lanes.oscPhase);
    FloatQuad oscHigh = loadQuad (lanes.oscPhase + 4);

    for (int blockStart = 0; blockStart < numSamples; blockStart += core::controlBlock)
    {
        const int blockLength = std::min (core::controlBlock, numSamples - blockStart);

        const float fc = core::filterCutoff (keyCutoff, p, cutoffScale, filterEnv.level);
        SvfCoefficients (filterL, fc, filterQ, sr);
        copyCoefficients (filterL, filterR);
        filters.setLane (0, filterL);
        filters.setLane (1, filterR);
        // Unheard, the air bands are not run, and the next block tunes them before they are.
        if (airSounds)
        {
            // The segment's start value, not its glide, so the band moves in steps per segment.
            const float mA = 0.5f * lanes.previous[airLane] + 0.5f;
            SvfCoefficients (airFilterA, (1300.0f * mA * mA + 200.0f) * keyAir, 1.4f * mA + 1.6f, sr);
            const float mB = 0.5f * lanes.previous[airLane + 1] + 0.5f;
            SvfCoefficients (airFilterB, (1300.0f * mB * mB + 200.0f) * keyAir, 1.4f * mB + 1.6f, sr);
            airFilters.setLane (0, airFilterA);
            airFilters.setLane (1, airFilterB);
        }
        if (anySource)
            lanes::updateLayeredSources (voice, p, blockLength);

        // While every drift walk of the pitch holds still (all through a flat segment, as the
        // first after a restart is) the oscillators' increments, the common ratio and the metal's
        // delays are the block's; a held walk's value is its segment start.
        bool tuningHolds = true;
        for (int l = 0; l <= pitchLane; ++l)
            tuningHolds = tuningHolds && lanes.holdsFor (l, blockLength);
        const bool airHolds = lanes.holdsFor (airLane, blockLength) && lanes.holdsFor (airLane + 1, blockLength);
        const bool walksMove = !tuningHolds || (airSounds && !airHolds);

        FloatQuad walkLow = loadQuad (lanes.previous);
        FloatQuad walkHigh = loadQuad (lanes.previous + 4);
        FloatQuad incLow, incHigh;
        float ratioG = 1.0f;
        oscillatorIncrements (tuning, walkLow, walkHigh, incLow, incHigh, ratioG);
        FloatQuad delays = loops.heldDelays (metalDelays (sr, f * ratioG));

        // A segment can end in this block only for a walk that comes near its end; else no
        // sample looks. The margin dwarfs the phase's rounding over a block.
        const FloatQuad blockSteps = static_cast<float> (blockLength) * FloatQuad{1.0f, 1.0f, 1.0f, 1.0f};
        const bool segmentsMayEnd =
            laneBits (loadQuad (lanes.phase) + blockSteps * loadQuad (lanes.increment) >= 0.999f) != 0 ||
            laneBits (loadQuad (lanes.phase + 4) + blockSteps * loadQuad (lanes.increment + 4) >= 0.999f) != 0;

        // A sustaining envelope's every step sets the same level: the block's first step is its
        // only one, taken here, where nothing reads the level before it.
        const bool ampSteady = ampEnv.stage == Envelope::stageSustain;
        const bool filterSteady = filterEnv.stage == Envelope::stageSustain;
        if (ampSteady)
            ampEnv.step();
        if (filterSteady)
            filterEnv.step();

        for (int i = 0; i < blockLength; ++i)
        {
            if (!ampSteady)
                ampEnv.step();
            if (!filterSteady)
                filterEnv.step();

            // The random draws in their order: the pitch walk, the drone walks, the metal's
            // excitation, the air walks, the air noise.
            const FloatQuad phaseLow = loadQuad (lanes.phase) + loadQuad (lanes.increment);
            const FloatQuad phaseHigh = loadQuad (lanes.phase + 4) + loadQuad (lanes.increment + 4);
            storeQuad (lanes.phase, phaseLow);
            storeQuad (lanes.phase + 4, phaseHigh);
            const int segmentEnds =
                segmentsMayEnd ? laneBits (phaseLow >= 1.0f) | (laneBits (phaseHigh >= 1.0f) << 4) : 0;
            if ((segmentEnds & 0x3F) != 0)
            {
                lanes.endSegmentIfDue (pitchLane, rng);
                for (int l = 0; l < Voice::numDroneOscillators; ++l)
                    lanes.endSegmentIfDue (l, rng);
            }
            const float excitationDraw = rng.nextBipolar();
            if ((segmentEnds & 0xC0) != 0)
            {
                lanes.endSegmentIfDue (airLane, rng);
                lanes.endSegmentIfDue (airLane + 1, rng);
            }
            float nA = 0.0f;
            float nB = 0.0f;
            if (airSounds)
            {
                nA = rng.nextBipolar();
                nB = rng.nextBipolar();
            }

            if (walksMove)
            {
                walkValues (lanes, walkLow, walkHigh);
                if (!tuningHolds)
                {
                    oscillatorIncrements (tuning, walkLow, walkHigh, incLow, incHigh, ratioG);
                    delays = loops.heldDelays (metalDelays (sr, f * ratioG));
                }
            }

            FloatQuad drone = {};
            if (droneSilent)
            {
                // Unheard, the oscillators only move on, exactly as they would sounding.
                oscLow = wrappedQuad (oscLow + incLow);
                oscHigh = wrappedQuad (oscHigh + incHigh);
            }
            else
            {
                const FloatQuad sawLow = polyBlepSawExactQuad (oscLow, incLow);
                const FloatQuad sawHigh = polyBlepSawExactQuad (oscHigh, incHigh, MaskQuad{-1, 0, 0, 0});
                // The sub reads its phase after the step, the saws theirs before.
                const FloatQuad yLow = sinFloatQuad (foldGain * sawLow); // sine wavefolder
                const FloatQuad yHigh = sinFloatQuad (argScaleHigh * selectQuad (subLaneMask, oscHigh, sawHigh));
                // Left in lane 0, right in lane 1, each summed over the oscillators in order.
                const FloatQuad leftLow = panLeftLow * yLow;
                const FloatQuad rightLow = panRightLow * yLow;
                const FloatQuad first = interleavedLow (leftLow, rightLow);
                const FloatQuad second = interleavedHigh (leftLow, rightLow);
                FloatQuad sum = FloatQuad{} + first;
                sum += highHalves (first, first);
                sum += second;
                sum += highHalves (second, second);
                sum += pan4 * yHigh[0];
                const float sub = yHigh[1] * subLevel;
                drone = 0.3f * sum + sub;
            }

            // Two tanh-limited feedback loops excited by a faint noise; always running so they
            // ring on when the level is raised.
            const float excitation = excitationDraw * (0.4f * std::fabs (lanes.previous[0]) + 0.6f) * 0.03f;
            const FloatQuad loop = loops.read (delays);
            damp = loop + (damp - loop) * dampCoefficient; // OnePole::step on both
            const FloatQuad limited = tanhFloatQuad (damp * metalFeedback * feedbackShare + excitation);
            loops.write (limited);

            FloatQuad air = {};
            if (airSounds)
            {
                const FloatQuad band = airFilters.tick (FloatQuad{nA, nB, 0.0f, 0.0f}).band;
                const FloatQuad h = 0.5f * highHalves (walkHigh, walkHigh) + 0.5f;
                air = (0.85f * h * h + 0.15f) * band * 3.6f;
            }

            const FloatQuad metal = metalFromA * damp[0] + metalFromB * damp[1];
            const FloatQuad mix = droneLevel * drone + metalLevel3 * metal + airAmount * air;
            float mixL = mix[0];
            float mixR = mix[1];

            if (anySource)
                lanes::renderLayeredSources (voice, rng, p, mixL, mixR);

            const FloatQuad out = filters.tick (FloatQuad{mixL, mixR, 0.0f, 0.0f}).low;

            const float gain = velocityGain * ampEnv.level;
            left[blockStart + i] += gain * out[0];
            right[blockStart + i] += gain * out[1];
        }
    }

    storeQuad (lanes.oscPhase, oscLow);
    storeQuad (lanes.oscPhase + 4, oscHigh);
    lanes.storeInto (voice);
    voice.rng = rng;
    voice.ampEnv = ampEnv;
    voice.filterEnv = filterEnv;
    filterL.ic1eq = filters.ic1eq[0];
    filterL.ic2eq = filters.ic2eq[0];
    filterR.ic1eq = filters.ic1eq[1];
    filterR.ic2eq = filters.ic2eq[1];
    airFilterA.ic1eq = airFilters.ic1eq[0];
    airFilterA.ic2eq = airFilters.ic2eq[0];
    airFilterB.ic1eq = airFilters.ic1eq[1];
    airFilterB.ic2eq = airFilters.ic2eq[1];
    voice.filterL = filterL;
    voice.filterR = filterR;
    voice.airFilter[0] = airFilterA;
    voice.airFilter[1] = airFilterB;
    voice.metalDampA.state = damp[0];
    voice.metalDampB.state = damp[1];
    voice.metalLineA.writeIndex = loops.writeIndex[0];
    voice.metalLineB.writeIndex = loops.writeIndex[1];
}
} // namespace morvane
