/*
 * Renders the sounding voices in groups, each voice of a group in its own lane of the FloatQuad
 * arithmetic, so that the output matches rendering each voice alone. renderSoundingVoices gathers
 * non-idle voices into groups of up to numLanes and hands a lone voice to renderVoice and larger
 * groups to renderVoiceGroup. renderVoiceGroup copies every voice's state into a GroupState. It
 * then retunes filters, sources, oscillators and metal once per control block and renders drone,
 * metal, air and layered sources sample by sample, adding the filtered, enveloped mix into the
 * buffers. At the end it writes the state back. Random draws keep each voice's own order, so the
 * generators are synced between their lane and per-voice copies around every draw that only some
 * voices make.
 */
#include "engine/voice/VoiceGroup.h"

#include "engine/voice/CoreSettings.h"
#include "engine/voice/lanes/AirLanes.h"
#include "engine/voice/lanes/DroneLanes.h"
#include "engine/voice/lanes/MetalLanes.h"
#include "engine/voice/lanes/OutputLanes.h"
#include "engine/voice/lanes/RandomLanes.h"
#include "engine/voice/lanes/SourceLanes.h"
#include "engine/voice/lanes/TuningLanes.h"
#include "engine/voice/lanes/WalkLanes.h"

#include <algorithm>

namespace morvane
{
namespace
{
    using namespace lanes;

    // Walk indices below numDroneOscillators pick a drone drift, pitchWalk picks the pitch drift,
    // and the rest pick an air drift counted from airWalk.
    RandomWalk& walkOf (Voice& voice, int w) noexcept
    {
        if (w < Voice::numDroneOscillators)
            return voice.droneDrift[w];
        return w == pitchWalk ? voice.pitchDrift : voice.airDrift[w - airWalk];
    }

    // Everything a group's samples touch, in lanes where the voices' arithmetic runs side by
    // side, per voice where it branches (envelopes, generators, the layered sources). Loaded
    // from the voices at the start and stored back at the end: the buffers' stores would
    // otherwise force reloads of every field. Lanes without a voice hold the first voice's state
    // and are never stored.
    struct GroupState
    {
        Voice* const* voices;
        int numVoices;
        WalkLanes walks;
        DroneLanes drone;
        MetalLanes metal;
        AirLanes air;
        OutputLanes output;
        TuningLanes tuning;
        RandomLanes random;
        // The generators one by one, for the draws that only some voices make; in step with
        // random between those.
        Xorshift32 rng[numLanes];
        Envelope ampEnv[numLanes];
        Envelope filterEnv[numLanes];
        Svf filterTuning[numLanes];
        Svf airTuning[numLanes][2];
        float keyAir[numLanes];
        float keyCutoff[numLanes];
        float velocityGain[numLanes];
        LayeredSourceLanes sources;

        GroupState (Voice* const* groupVoices, int count, const ParameterSnapshot& p) noexcept :
            voices (groupVoices), numVoices (count)
        {
            // Filler lanes copy voice 0, so their arithmetic runs on real values; storeVoices only
            // loops to numVoices, so they are never written back.
            for (int l = 0; l < numLanes; ++l)
                loadLane (l, *voices[l < numVoices ? l : 0]);
            sources.load (voices, numVoices, p);
        }

        void loadLane (int l, Voice& v) noexcept
        {
            for (int w = 0; w < numWalks; ++w)
                walks.setLane (l, walkOf (v, w), w);
            for (int j = 0; j < numSaws; ++j)
                drone.sawPhase[j].setLane (l, v.sawPhase[j]);
            drone.subPhase.setLane (l, v.subPhase);
            metal.loopA.setLane (l, v.metalLineA, v.metalDampA);
            metal.loopB.setLane (l, v.metalLineB, v.metalDampB);
            air.bandA.ic1eq.setLane (l, v.airFilter[0].ic1eq);
            air.bandA.ic2eq.setLane (l, v.airFilter[0].ic2eq);
            air.bandB.ic1eq.setLane (l, v.airFilter[1].ic1eq);
            air.bandB.ic2eq.setLane (l, v.airFilter[1].ic2eq);
            output.filterL.ic1eq.setLane (l, v.filterL.ic1eq);
            output.filterL.ic2eq.setLane (l, v.filterL.ic2eq);
            output.filterR.ic1eq.setLane (l, v.filterR.ic1eq);
            output.filterR.ic2eq.setLane (l, v.filterR.ic2eq);
            tuning.frequency.setLane (l, v.frequency);
            // The sub runs an octave below the note: a 110 Hz voice gives a 55 Hz sub.
            tuning.subFrequency.setLane (l, 0.5f * v.frequency);
            // Each generator is held twice: rng for the draws only some voices make, random for
            // the draws all lanes make together. Whichever was advanced last must be copied into
            // the other before the other is used.
            rng[l] = v.rng;
            random.setLane (l, v.rng);
            ampEnv[l] = v.ampEnv;
            filterEnv[l] = v.filterEnv;
            // Only the coefficients are taken from filterTuning; the integrator states live in the
            // output lanes, and filterR shares filterL's coefficients.
            filterTuning[l] = v.filterL;
            airTuning[l][0] = v.airFilter[0];
            airTuning[l][1] = v.airFilter[1];
            keyAir[l] = core::keyAirOf (v.frequency);
            keyCutoff[l] = core::keyCutoffOf (v.frequency);
            velocityGain[l] = core::velocityGainOf (v.velocity);
        }

        void storeLane (int l, Voice& v) const noexcept
        {
            for (int w = 0; w < numWalks; ++w)
                walks.storeLane (l, walkOf (v, w), w);
            for (int j = 0; j < numSaws; ++j)
                v.sawPhase[j] = drone.sawPhase[j][l];
            v.subPhase = drone.subPhase[l];
            metal.loopA.storeLane (l, v.metalLineA, v.metalDampA);
            metal.loopB.storeLane (l, v.metalLineB, v.metalDampB);
            v.rng = rng[l];
            v.ampEnv = ampEnv[l];
            v.filterEnv = filterEnv[l];
            v.filterL = filterTuning[l];
            // The tuning copy above carries the integrator states from load time, so the lanes'
            // current states must overwrite it afterwards, not before.
            v.filterL.ic1eq = output.filterL.ic1eq[l];
            v.filterL.ic2eq = output.filterL.ic2eq[l];
            copyCoefficients (v.filterL, v.filterR);
            v.filterR.ic1eq = output.filterR.ic1eq[l];
            v.filterR.ic2eq = output.filterR.ic2eq[l];
            v.airFilter[0] = airTuning[l][0];
            v.airFilter[0].ic1eq = air.bandA.ic1eq[l];
            v.airFilter[0].ic2eq = air.bandA.ic2eq[l];
            v.airFilter[1] = airTuning[l][1];
            v.airFilter[1].ic1eq = air.bandB.ic1eq[l];
            v.airFilter[1].ic2eq = air.bandB.ic2eq[l];
        }

        void generatorsToVoices() noexcept
        {
            for (int l = 0; l < numVoices; ++l)
                random.storeLane (l, rng[l]);
        }

        void generatorsToLanes() noexcept
        {
            for (int l = 0; l < numVoices; ++l)
                random.setLane (l, rng[l]);
        }

        void storeVoices() noexcept
        {
            sources.store();
            // This must run before storeLane, which copies rng[l] into the voice; otherwise the
            // voice would get the generator as it was before the last side-by-side draws.
            generatorsToVoices();
            for (int l = 0; l < numVoices; ++l)
                storeLane (l, *voices[l]);
        }
    };

    // The block's tuning of each voice's filter from its filter envelope, and of its air bands
    // from the air walks' segment starts.
    void tuneFilters (
        GroupState& g, const core::CoreSettings& s, const ParameterSnapshot& p, float cutoffScale, float sr) noexcept
    {
        for (int v = 0; v < g.numVoices; ++v)
        {
            // The cutoff follows the filter envelope's level at the block's start and is held for
            // the whole block.
            const float fc = core::filterCutoff (g.keyCutoff[v], p, cutoffScale, g.filterEnv[v].level);
            SvfCoefficients (g.filterTuning[v], fc, s.filterQ, sr);
            g.output.filterL.setLane (v, g.filterTuning[v]);
            g.output.filterR.setLane (v, g.filterTuning[v]);
        }
        // Unheard, the air bands are not run, and the next block tunes them before they are.
        if (s.airSounds)
            for (int v = 0; v < g.numVoices; ++v)
            {
                // The band is tuned from the air walk's segment start in previous, not from its
                // current glide value.
                tuneAirBand (g.airTuning[v][0], g.walks.previous[airWalk][v], g.keyAir[v], sr);
                tuneAirBand (g.airTuning[v][1], g.walks.previous[airWalk + 1][v], g.keyAir[v], sr);
                g.air.bandA.setLane (v, g.airTuning[v][0]);
                g.air.bandB.setLane (v, g.airTuning[v][1]);
            }
    }

    // Each voice's random draws of one sample, in the order a voice alone makes them: the pitch
    // and drone walks' segment ends, the metal's excitation, the air walks' segment ends, the
    // air noise. Side by side, unless a segment ends somewhere.
    void drawSample (GroupState& g,
                     int segmentEnds,
                     bool airSounds,
                     FloatQuad& excitation,
                     FloatQuad& noiseA,
                     FloatQuad& noiseB) noexcept
    {
        // No walk ends a segment on this sample, so every lane draws together in the same order a
        // lone voice would.
        if (segmentEnds == 0)
        {
            excitation = g.random.nextBipolar();
            if (airSounds)
            {
                noiseA = g.random.nextBipolar();
                noiseB = g.random.nextBipolar();
            }
            return;
        }
        // Lanes without a voice keep 0 in these arrays.
        alignas (16) float e[numLanes] = {};
        alignas (16) float a[numLanes] = {};
        alignas (16) float b[numLanes] = {};
        // The per-voice draws continue each generator from where the side-by-side draws left it,
        // and the lanes pick up the result again afterwards.
        g.generatorsToVoices();
        for (int v = 0; v < g.numVoices; ++v)
        {
            Xorshift32& rng = g.rng[v];
            // Bit v flags voice v's tuning walks and bit 4 + v its air walks; for example, voice
            // 1's air segment ending sets bit 5, value 32. The excitation is drawn between the
            // two, matching a lone voice's order.
            if ((segmentEnds >> v) & 1)
                endSegmentsIn (g.walks, v, tuningWalkOrder, 6, rng);
            e[v] = rng.nextBipolar();
            if ((segmentEnds >> (4 + v)) & 1)
                endSegmentsIn (g.walks, v, airWalkOrder, 2, rng);
            if (airSounds)
            {
                a[v] = rng.nextBipolar();
                b[v] = rng.nextBipolar();
            }
        }
        g.generatorsToLanes();
        excitation = loadQuad (e);
        noiseA = loadQuad (a);
        noiseB = loadQuad (b);
    }

    void stepEnvelopes (GroupState& g, const bool* ampSteady, const bool* filterSteady, float* gain) noexcept
    {
        for (int v = 0; v < g.numVoices; ++v)
        {
            // Sustaining envelopes already took their one step at the block's start and are
            // skipped here.
            if (!ampSteady[v])
                g.ampEnv[v].step();
            if (!filterSteady[v])
                g.filterEnv[v].step();
            gain[v] = g.velocityGain[v] * g.ampEnv[v].level;
        }
    }

    // The pianos draw from the generators one by one, between the group's draws side by side.
    void addLayeredSources (GroupState& g, const ParameterSnapshot& p, FloatQuad& mixL, FloatQuad& mixR) noexcept
    {
        // The generators are synced only when some piano actually draws, since each sync costs a
        // full pass over the lanes.
        const bool draws = g.sources.drawsFromGenerators();
        if (draws)
            g.generatorsToVoices();
        g.sources.render (p, g.rng, mixL, mixR);
        if (draws)
            g.generatorsToLanes();
    }
} // namespace

void renderVoiceGroup (Voice* const* voices,
                       int numVoices,
                       float* left,
                       float* right,
                       int numSamples,
                       const ParameterSnapshot& params,
                       const VoiceMacros& macros) noexcept
{
    const auto& p = params;
    // The rate is taken from the first voice; the header requires every voice in the group to
    // share it.
    const float sr = voices[0]->sampleRate;
    const core::CoreSettings s = core::settingsFor (p, sr, macros.subBoost, macros.airBoost);
    // The rates are set on the voices before GroupState copies them, so whatever setRates changes
    // reaches the lanes.
    for (int v = 0; v < numVoices; ++v)
        core::setRates (*voices[v], s, macros.driftRateHz, p.airMotion);

    GroupState g (voices, numVoices, p);
    g.tuning.depthCents = macros.driftDepthCents;
    for (int j = 0; j < numSaws; ++j)
        g.tuning.detuneCents[j] = s.detuneCents * core::detuneSpread[j];
    g.tuning.sampleRate = sr;
    DroneShape shape;
    // A fold of 1 gives sin(π/2 · saw), so a full-scale saw reaches ±1 without folding over;
    // larger folds fold the wave back.
    shape.foldGain = 0.5f * pi * s.fold;
    for (int j = 0; j < numSaws; ++j)
    {
        // The pan splits each saw between the sides: a dronePan of 0.25 sends 0.75 left and 0.25
        // right.
        shape.panLeft[j] = 1.0f - core::dronePan[j];
        shape.panRight[j] = core::dronePan[j];
    }
    shape.subLevel = s.subLevel;
    const MetalShape metalShape{s.metalFeedback, s.metalDampA, s.metalDampB};
    // This mask has one bit per used lane; three voices give 0b0111, or 7.
    const int usedLanes = (1 << numVoices) - 1;

    FloatQuad excitation = {};
    FloatQuad noiseA = {};
    FloatQuad noiseB = {};
    alignas (16) float gain[numLanes] = {};

    // The last block may be shorter: with a control block of 32 and 100 samples, the blocks are
    // 32, 32, 32 and 4.
    for (int blockStart = 0; blockStart < numSamples; blockStart += core::controlBlock)
    {
        const int blockLength = std::min (core::controlBlock, numSamples - blockStart);

        tuneFilters (g, s, p, macros.cutoffScale, sr);
        if (s.anySource)
            g.sources.updateBlock (p, blockLength);

        // While every voice's pitch walks hold still (all through a flat segment, as the first
        // after a restart is), the increments and the metal's delays are the block's; a held
        // walk's value is its segment start.
        const bool tuningMoves = (g.walks.holdingLanes (0, pitchWalk, blockLength) & usedLanes) != usedLanes;
        const bool airMoves =
            s.airSounds && (g.walks.holdingLanes (airWalk, airWalk + 1, blockLength) & usedLanes) != usedLanes;
        // When the walks hold, these segment starts are the values used for the whole block.
        FloatQuad walk[numWalks];
        for (int w = 0; w < numWalks; ++w)
            walk[w] = g.walks.previous[w];
        FloatQuad increment[numSaws + 1];
        FloatQuad ratioG;
        tuneOscillators (g.tuning, walk, increment, ratioG);
        tuneMetal (g.metal, g.tuning.frequency * ratioG, sr);
        // This lets stepWalks skip checking for segment ends when none can fall inside the block.
        const bool segmentsMayEnd = g.walks.segmentsMayEnd (blockLength);

        // A sustaining envelope's every step sets the same level: the block's first step is its
        // only one, taken here, where nothing reads the level before it.
        bool ampSteady[numLanes] = {};
        bool filterSteady[numLanes] = {};
        for (int v = 0; v < numVoices; ++v)
        {
            ampSteady[v] = g.ampEnv[v].stage == Envelope::stageSustain;
            filterSteady[v] = g.filterEnv[v].stage == Envelope::stageSustain;
            if (ampSteady[v])
                g.ampEnv[v].step();
            if (filterSteady[v])
                g.filterEnv[v].step();
        }

        for (int i = 0; i < blockLength; ++i)
        {
            // Envelopes step before the gain is read, so a sample uses the level after its own
            // step.
            stepEnvelopes (g, ampSteady, filterSteady, gain);
            // The walks step first, because a segment that ends here draws its new target before
            // the excitation and noise draws, in a lone voice's order.
            drawSample (g, stepWalks (g.walks, segmentsMayEnd), s.airSounds, excitation, noiseA, noiseB);
            if (tuningMoves)
            {
                walkValues (g.walks, 0, pitchWalk, walk);
                tuneOscillators (g.tuning, walk, increment, ratioG);
                tuneMetal (g.metal, g.tuning.frequency * ratioG, sr);
            }
            if (airMoves)
                walkValues (g.walks, airWalk, airWalk + 1, walk);

            FloatQuad droneL = {};
            FloatQuad droneR = {};
            // A silent drone still advances its phases, so turning it back on resumes where a
            // sounding drone would be.
            if (s.droneSilent)
                moveDrone (g.drone, increment);
            else
                renderDrone (g.drone, increment, shape, droneL, droneR);

            FloatQuad metalL, metalR;
            renderMetal (g.metal, metalShape, excitation, g.walks.previous[0], numVoices, metalL, metalR);

            FloatQuad airL = {};
            FloatQuad airR = {};
            if (s.airSounds)
                renderAir (g.air, noiseA, noiseB, walk[airWalk], walk[airWalk + 1], airL, airR);

            // Each source's level applies equally to every lane, so the mix stays per voice until
            // filterAndAmplify.
            FloatQuad mixL = s.droneLevel * droneL + s.metalLevel3 * metalL + s.airAmount * airL;
            FloatQuad mixR = s.droneLevel * droneR + s.metalLevel3 * metalR + s.airAmount * airR;
            if (s.anySource)
                addLayeredSources (g, p, mixL, mixR);

            // Each voice's mix goes through its own stereo filter and gain, and the lanes up to
            // numVoices are summed into this output sample.
            filterAndAmplify (g.output, mixL, mixR, loadQuad (gain), numVoices, left[blockStart + i],
                              right[blockStart + i]);
        }
    }

    // The voices' state is written back only once, after every block has been rendered.
    g.storeVoices();
}

void renderSoundingVoices (Voice* voices,
                           int numVoices,
                           float* left,
                           float* right,
                           int numSamples,
                           const ParameterSnapshot& params,
                           const VoiceMacros& macros) noexcept
{
    Voice* group[numLanes];
    int inGroup = 0;
    const auto flush = [&]
    {
        if (inGroup == 1)
            renderVoice (*group[0], left, right, numSamples, params, macros.driftDepthCents, macros.driftRateHz,
                         macros.cutoffScale, macros.subBoost, macros.airBoost);
        else if (inGroup > 1)
            renderVoiceGroup (group, inGroup, left, right, numSamples, params, macros);
        inGroup = 0;
    };
    for (int v = 0; v < numVoices; ++v)
    {
        if (voices[v].isIdle())
            continue;
        group[inGroup++] = &voices[v];
        // Groups are flushed as soon as they fill. For example, six sounding voices render as a
        // group of four and then a group of two, while five render as four and then one through
        // renderVoice.
        if (inGroup == numLanes)
            flush();
    }
    // This renders whatever group is left once the loop ends; with no voice waiting, flush does
    // nothing.
    flush();
}
} // namespace morvane
