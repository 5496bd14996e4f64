/*
 * Gathers the twisted strings of up to four voices into quad lanes, one voice per lane, and later
 * writes their running state back. load copies each voice's phases, generator, filter tunings and
 * filter states into its lane, and lanes with no voice copy voice 0. updateBlock hands each lane's
 * generator back to its voice, runs that voice's own control-rate update and reloads the values it
 * sets. render makes one sample for all lanes at once, and store returns phases, generators and
 * filter states to the voices. The calls therefore run as load, then updates and renders, then
 * store.
 */
#include "engine/voice/lanes/StringsLanes.h"

namespace morvane::lanes
{
namespace
{
    // Lane to of a quad filter as lane from of another, its tuning and its state.
    void copyFilterLane (const SvfQuad& from, int fromLane, SvfQuad& to, int toLane) noexcept
    {
        to.a1.setLane (toLane, from.a1[fromLane]);
        to.a2.setLane (toLane, from.a2[fromLane]);
        to.a3.setLane (toLane, from.a3[fromLane]);
        to.k.setLane (toLane, from.k[fromLane]);
        to.ic1eq.setLane (toLane, from.ic1eq[fromLane]);
        to.ic2eq.setLane (toLane, from.ic2eq[fromLane]);
    }

    // Only the integrator states are written, because the voices' tunings are never changed by the
    // lanes.
    void storeFilterState (const SvfQuad& from, int fromLane, SvfQuad& to, int toLane) noexcept
    {
        to.ic1eq.setLane (toLane, from.ic1eq[fromLane]);
        to.ic2eq.setLane (toLane, from.ic2eq[fromLane]);
    }
} // namespace

void StringsLanes::load (Voice* const* groupVoices, int count) noexcept
{
    voices = groupVoices;
    numVoices = count;
    for (int l = 0; l < numLanes; ++l)
    {
        // A lane with no voice takes voice 0's strings. For example, with three voices lane 3
        // mirrors lane 0. updateBlock and store visit only lanes below numVoices, so that copy is
        // never written back.
        const TwistedStrings& s = voices[l < numVoices ? l : 0]->strings;
        for (int i = 0; i < numPlayers; ++i)
            phase[i].setLane (l, s.lanes.phase[i]);
        loadBlockLane (l, s);
        bowFilter.setLane (l, s.bowFilter);
        bowFilter.ic1eq.setLane (l, s.bowFilter.ic1eq);
        bowFilter.ic2eq.setLane (l, s.bowFilter.ic2eq);
        // The strings' own quads carry {left, right, left, right}; the body's resonances
        // interleave left and right.
        copyFilterLane (s.tone, 0, toneLeft, l);
        copyFilterLane (s.tone, 1, toneRight, l);
        copyFilterLane (s.edge, 0, edgeLeft, l);
        copyFilterLane (s.edge, 1, edgeRight, l);
        for (int j = 0; j < numResonances; ++j)
        {
            // Resonance j sits in quad j / 2, at lane 2*(j%2) for left and the next lane for
            // right. So j = 3 reads lanes 2 and 3 of filters[1], and j = 4 reads lanes 0 and 1 of
            // filters[2].
            copyFilterLane (s.body.filters[j / 2], 2 * (j % 2), bodyLeft[j], l);
            copyFilterLane (s.body.filters[j / 2], 2 * (j % 2) + 1, bodyRight[j], l);
        }
    }
}

void StringsLanes::loadBlockLane (int l, const TwistedStrings& s) noexcept
{
    rng.setLane (l, s.rng);
    for (int i = 0; i < numPlayers; ++i)
    {
        increment[i].setLane (l, s.lanes.increment[i]);
        gainLeft[i].setLane (l, s.lanes.gainLeft[i]);
        gainRight[i].setLane (l, s.lanes.gainRight[i]);
        bowGain[i].setLane (l, s.lanes.bowGain[i]);
    }
    // The tone's coefficients are the same in all its lanes.
    toneLeft.a1.setLane (l, s.tone.a1[0]);
    toneLeft.a2.setLane (l, s.tone.a2[0]);
    toneLeft.a3.setLane (l, s.tone.a3[0]);
    toneLeft.k.setLane (l, s.tone.k[0]);
    // Copying the whole quad is enough here, because toneLeft already holds the coefficients of
    // every lane set so far.
    toneRight.a1 = toneLeft.a1;
    toneRight.a2 = toneLeft.a2;
    toneRight.a3 = toneLeft.a3;
    toneRight.k = toneLeft.k;
    tremolo.setLane (l, s.tremolo);
    screech.setLane (l, s.screech);
    bowNoise.setLane (l, s.bowNoise);
}

void StringsLanes::updateBlock (const ParameterSnapshot& p, int blockLength) noexcept
{
    // Each voice's own update, its generator handed over and back for the drift walks' draws.
    for (int v = 0; v < numVoices; ++v)
    {
        TwistedStrings& s = voices[v]->strings;
        // The lane generator goes back to the voice before its update, because the update draws
        // its drift from s.rng. The advanced generator is then reloaded by loadBlockLane.
        rng.storeLane (v, s.rng);
        s.updateBlock (p.symphonyTwist, blockLength);
        loadBlockLane (v, s);
    }
}

void StringsLanes::render (const ParameterSnapshot&, Xorshift32*, FloatQuad& left, FloatQuad& right) noexcept
{
    // Player i adds to sum i mod 4 of each side, in player order, as the strings' own quads do.
    const FloatQuad zero = splatQuad (0.0f);
    const FloatQuad bowZone = splatQuad (0.12f);
    FloatQuad sumL[4] = {zero, zero, zero, zero};
    FloatQuad sumR[4] = {zero, zero, zero, zero};
    FloatQuad bowSum[4] = {zero, zero, zero, zero};
    for (int i = 0; i < numPlayers; ++i)
    {
        const FloatQuad y = polyBlepSawQuad (phase[i], increment[i]);
        // A player's bow sounds only while its phase is below 0.12, and then at its bow gain. At
        // other phases it adds zero.
        const FloatQuad bow = selectQuad (phase[i] < bowZone, bowGain[i], zero);
        const int k = i % 4;
        sumL[k] += gainLeft[i] * y;
        sumR[k] += gainRight[i] * y;
        bowSum[k] += bow;
    }
    // Float sums depend on their grouping, so these groupings must stay exactly as
    // TwistedStrings::render has them. Otherwise the lanes would drift from a voice rendered
    // alone.
    const FloatQuad playersL = (sumL[0] + sumL[2]) + (sumL[1] + sumL[3]);
    const FloatQuad playersR = (sumR[0] + sumR[2]) + (sumR[1] + sumR[3]);
    const FloatQuad bowTotal = (bowSum[0] + bowSum[1]) + (bowSum[2] + bowSum[3]);

    // One bipolar draw per lane excites the bow filter. Its band output is scaled by the summed
    // bow gates and the block's bow noise.
    const FloatQuad bow = bowFilter.tick (rng.nextBipolar()).band * bowTotal * bowNoise;
    const FloatQuad toneL = toneLeft.tick (bow + playersL).low;
    const FloatQuad toneR = toneRight.tick (bow + playersR).low;

    // The body's sum as stringBody adds it: resonances 0, 2, 4 in one lane, 1, 3 in the other.
    const auto body = [] (SvfQuad* filters, FloatQuad x)
    {
        const FloatQuad even =
            (stringBodyMix[0] * filters[0].tick (x).band + stringBodyMix[2] * filters[2].tick (x).band) +
            stringBodyMix[4] * filters[4].tick (x).band;
        const FloatQuad odd = stringBodyMix[1] * filters[1].tick (x).band + stringBodyMix[3] * filters[3].tick (x).band;
        return 0.35f * x + (even + odd);
    };
    const FloatQuad bodiedL = body (bodyLeft, toneL);
    const FloatQuad bodiedR = body (bodyRight, toneR);

    left = tremolo * (edgeLeft.tick (bodiedL).high * screech * 1.6f + bodiedL) * 0.21f;
    right = tremolo * (edgeRight.tick (bodiedR).high * screech * 1.6f + bodiedR) * 0.21f;
}

void StringsLanes::store() noexcept
{
    for (int v = 0; v < numVoices; ++v)
    {
        TwistedStrings& s = voices[v]->strings;
        for (int i = 0; i < numPlayers; ++i)
            s.lanes.phase[i] = phase[i][v];
        rng.storeLane (v, s.rng);
        s.bowFilter.ic1eq = bowFilter.ic1eq[v];
        s.bowFilter.ic2eq = bowFilter.ic2eq[v];
        // Each lane's state is written to both halves of the strings' {left, right, left, right}
        // quads. Side 0 fills lanes 0 and 1, and side 2 fills lanes 2 and 3.
        for (int side = 0; side < 4; side += 2)
        {
            storeFilterState (toneLeft, v, s.tone, side);
            storeFilterState (toneRight, v, s.tone, side + 1);
            storeFilterState (edgeLeft, v, s.edge, side);
            storeFilterState (edgeRight, v, s.edge, side + 1);
        }
        for (int j = 0; j < numResonances; ++j)
        {
            // This uses the same resonance-to-lane mapping as load, in reverse.
            storeFilterState (bodyLeft[j], v, s.body.filters[j / 2], 2 * (j % 2));
            storeFilterState (bodyRight[j], v, s.body.filters[j / 2], 2 * (j % 2) + 1);
        }
    }
}
} // namespace morvane::lanes
