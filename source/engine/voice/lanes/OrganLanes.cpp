/*
 * Renders the pipe-organ layer of up to four voices side by side. load copies each voice's phases,
 * block values, generator and wind filter into lanes. updateBlock runs each voice's own control
 * update and reloads its block values. render advances pipes, reeds, chiff and wind by one sample,
 * and store writes the running phases, generator and wind state back into the voices. load must
 * come first and store after the last render, or the voices keep stale phases.
 */
#include "engine/voice/lanes/OrganLanes.h"

#include "engine/blocks/EngineMath.h"

namespace morvane::lanes
{
namespace
{
    // As PipeOrgan::render tests it, sample by sample.
    bool chiffSounds (const PipeOrgan& o) noexcept { return o.chiffTime < 0.08f * o.sampleRate; }
} // namespace

void OrganLanes::load (Voice* const* groupVoices, int count) noexcept
{
    voices = groupVoices;
    numVoices = count;
    for (int l = 0; l < numLanes; ++l)
    {
        // Lanes past the voices mirror voice 0 so their arithmetic stays finite; store never
        // writes them back.
        const PipeOrgan& o = voices[l < numVoices ? l : 0]->organ;
        for (int i = 0; i < numPipes; ++i)
            phase[i].setLane (l, o.lanes.phase[i]);
        for (int r = 0; r < numReeds; ++r)
        {
            reedSawPhase[r].setLane (l, o.reeds.sawPhase[r]);
            reedPhase[r].setLane (l, o.reeds.phase[r]);
        }
        loadBlockLane (l, o);
        windFilter.setLane (l, o.windFilter);
        windFilter.ic1eq.setLane (l, o.windFilter.ic1eq);
        windFilter.ic2eq.setLane (l, o.windFilter.ic2eq);
    }
    // Bit v marks voice v: for example, voices 0 and 2 in their first 80 ms give 0b101.
    chiffing = 0;
    for (int v = 0; v < numVoices; ++v)
        if (chiffSounds (voices[v]->organ))
            chiffing |= 1 << v;
}

void OrganLanes::loadBlockLane (int l, const PipeOrgan& o) noexcept
{
    rng.setLane (l, o.rng);
    for (int i = 0; i < numPipes; ++i)
    {
        increment[i].setLane (l, o.lanes.increment[i]);
        second[i].setLane (l, o.lanes.second[i]);
        third[i].setLane (l, o.lanes.third[i]);
        gainLeft[i].setLane (l, o.lanes.left[i]);
        gainRight[i].setLane (l, o.lanes.right[i]);
    }
    for (int r = 0; r < numReeds; ++r)
    {
        reedIncrement[r].setLane (l, o.reeds.increment[r]);
        reedLeft[r].setLane (l, o.reeds.left[r]);
        reedRight[r].setLane (l, o.reeds.right[r]);
        reedSounding[r].setLane (l, o.reeds.sounding[r]);
    }
    tremolo.setLane (l, o.tremolo);
}

void OrganLanes::updateBlock (const ParameterSnapshot& p, int blockLength) noexcept
{
    // Each voice's own update, its generator handed over and back for the wander's draws.
    chiffing = 0;
    for (int v = 0; v < numVoices; ++v)
    {
        PipeOrgan& o = voices[v]->organ;
        // The lane generator holds the latest draws, so it is handed to the organ before its
        // update and read back by loadBlockLane afterwards; without this the update would start
        // from a stale state and the lane would repeat draws.
        rng.storeLane (v, o.rng);
        o.updateBlock (p.organDement, p.organStops, blockLength);
        loadBlockLane (v, o);
        // The flags come from the state after the update; render takes the chiff path for the
        // whole block if any bit is set.
        if (chiffSounds (o))
            chiffing |= 1 << v;
    }
}

FloatQuad OrganLanes::drawWithChiff (FloatQuad& chiff) noexcept
{
    alignas (16) float noise[numLanes] = {};
    alignas (16) float chiffs[numLanes] = {};
    for (int v = 0; v < numVoices; ++v)
    {
        // Each lane's generator goes through a scalar Xorshift32 so that a sounding chiff draws
        // first and the wind second, per voice; lanes without a voice get 0 noise.
        Xorshift32 r;
        rng.storeLane (v, r);
        PipeOrgan& o = voices[v]->organ;
        // This is tested sample by sample, so a chiff that ends mid-block stops drawing while the
        // block still takes this path.
        if (chiffSounds (o))
        {
            const float b = o.chiffFilter.tick (r.nextBipolar()).band;
            chiffs[v] = static_cast<float> (o.chiffDecay) * b * 0.5f * (0.5f * o.velocity + 0.5f);
            o.chiffDecay *= o.chiffStep;
            o.chiffTime += 1.0f;
        }
        noise[v] = r.nextBipolar();
        rng.setLane (v, r);
    }
    chiff = loadQuad (chiffs);
    return loadQuad (noise);
}

void OrganLanes::render (const ParameterSnapshot&, Xorshift32*, FloatQuad& left, FloatQuad& right) noexcept
{
    // Pipe i adds to sum i mod 4 of each side, the reeds to sums 0 and 1, as the organ's own quads do.
    const FloatQuad zero = splatQuad (0.0f);
    FloatQuad sumL[4] = {zero, zero, zero, zero};
    FloatQuad sumR[4] = {zero, zero, zero, zero};
    for (int i = 0; i < numPipes; ++i)
    {
        phase[i] = wrappedQuad (phase[i] + increment[i]);
        FloatQuad s, c;
        sinCosQuad (twoPi * phase[i], s, c);
        // 2sc is sin 2θ and s(3 − 4s²) is sin 3θ, so second and third weigh the second and third
        // harmonics.
        const FloatQuad y = s + second[i] * (2.0f * s * c) + third[i] * (s * (3.0f - 4.0f * s * s));
        sumL[i % 4] += gainLeft[i] * y;
        sumR[i % 4] += gainRight[i] * y;
    }
    for (int r = 0; r < numReeds; ++r)
    {
        FloatQuad sawPhase = reedSawPhase[r];
        const FloatQuad saw = polyBlepSawQuad (sawPhase, reedIncrement[r]);
        // polyBlepSawQuad advances its local copy. Where a reed sounds, that new saw phase is kept
        // and reedPhase stays; where it doesn't, the saw phase stays and reedPhase moves on by the
        // increment.
        reedSawPhase[r] = selectQuad (reedSounding[r], sawPhase, reedSawPhase[r]);
        reedPhase[r] = selectQuad (reedSounding[r], reedPhase[r], wrappedQuad (reedPhase[r] + reedIncrement[r]));
        sumL[r] += reedLeft[r] * saw;
        sumR[r] += reedRight[r] * saw;
    }

    FloatQuad chiff = zero;
    // With no chiff at the block start, all lanes draw at once; when no chiff sounds, these are
    // the same draws as in drawWithChiff.
    const FloatQuad noise = chiffing != 0 ? drawWithChiff (chiff) : rng.nextBipolar();
    const FloatQuad wind = windFilter.tick (noise).high * 0.012f;

    // The partial sums are combined as (0+1)+(2+3); float addition is not associative, so another
    // grouping can change the last bits.
    const FloatQuad pipesL = (sumL[0] + sumL[1]) + (sumL[2] + sumL[3]);
    const FloatQuad pipesR = (sumR[0] + sumR[1]) + (sumR[2] + sumR[3]);
    left = (pipesL * tremolo + chiff + wind) * 0.38f;
    right = (pipesR * tremolo + chiff + wind) * 0.38f;
}

void OrganLanes::store() noexcept
{
    // Only the state that render changes goes back; the block values were read from the organ and
    // are not altered here.
    for (int v = 0; v < numVoices; ++v)
    {
        PipeOrgan& o = voices[v]->organ;
        for (int i = 0; i < numPipes; ++i)
            o.lanes.phase[i] = phase[i][v];
        for (int r = 0; r < numReeds; ++r)
        {
            o.reeds.sawPhase.setLane (r, reedSawPhase[r][v]);
            o.reeds.phase.setLane (r, reedPhase[r][v]);
        }
        rng.storeLane (v, o.rng);
        o.windFilter.ic1eq = windFilter.ic1eq[v];
        o.windFilter.ic2eq = windFilter.ic2eq[v];
    }
}
} // namespace morvane::lanes
