/*
 * Renders the demon whispers of up to four voices side by side, one voice per quad lane. load
 * copies the growl, mouth envelopes, filter states and generator into lanes, and keeps a pointer
 * to each voice's source. updateBlock runs each source's own block update and takes its new
 * coefficients, render produces one sample, and store writes the state back. Per-sample draws come
 * from the lane generator unless some syllable ends. In that case each voice draws from its own
 * generator through drawOneByOne, so the sequence of draws matches a voice rendered alone.
 */
#include "engine/voice/lanes/WhisperLanes.h"

#include "engine/blocks/DoublePair.h"
#include "engine/blocks/EngineMath.h"
#include "engine/blocks/LaneMath.h"

namespace morvane::lanes
{
namespace
{
    // std::max (x, floor) lane by lane: floor where x < floor, else x (so -0 stays -0).
    FloatQuad atLeast (FloatQuad x, float floor) noexcept
    {
        // A NaN lane compares false here, so it stays NaN.
        return selectQuad (x < splatQuad (floor), splatQuad (floor), x);
    }

    // f (lanes 0 and 1) and f (lanes 2 and 3) of a pair kernel; the upper pair only where a voice
    // sits there.
    template <typename Kernel>
    FloatQuad byPairs (FloatQuad x, int numVoices, Kernel kernel) noexcept
    {
        // The upper pair is computed only for three or four voices, which saves the kernel's cost
        // when only lanes 0 and 1 hold voices.
        const DoublePair low = kernel (lowLanes (x));
        return numVoices > 2 ? joinLanes (low, kernel (highLanes (x))) : joinLanes (low);
    }
} // namespace

void WhisperLanes::load (Voice* const* voices, int count) noexcept
{
    numVoices = count;
    // The rate is taken from voice 0 alone, so every voice of the group must share it.
    sampleRate = voices[0]->whisper.sampleRate;
    for (int l = 0; l < numLanes; ++l)
    {
        // Lanes with no voice point at voice 0's whisper, so that every lane holds values.
        // updateBlock, drawOneByOne and store touch only the first numVoices lanes.
        sources[l] = &voices[l < count ? l : 0]->whisper;
        loadLane (l, *sources[l]);
    }
}

void WhisperLanes::loadLane (int l, const DemonWhisper& w) noexcept
{
    pitch.setLane (l, w.pitch);
    jitter.setLane (l, w.jitter);
    sawPhase.setLane (l, w.sawPhase);
    wobble.setLane (l, w.pitchWobble.state);
    // fry becomes an all-ones or all-zero mask, so render can flip it with XOR and pick a gain
    // with selectQuad.
    fry.setLane (l, w.fry ? -1 : 0);
    random.setLane (l, w.rng);
    hiss.ic1eq.setLane (l, w.hissFilter.ic1eq);
    hiss.ic2eq.setLane (l, w.hissFilter.ic2eq);
    for (int b = 0; b < 2; ++b)
    {
        const WhisperBank& bank = w.banks[b];
        MouthLanes& m = mouths[b];
        m.time.setLane (l, bank.time);
        m.length.setLane (l, bank.length);
        m.amp.setLane (l, bank.amp);
        m.pan.setLane (l, bank.pan);
        m.rasp.setLane (l, bank.rasp);
        for (int i = 0; i < 3; ++i)
        {
            // formants[b] holds one formant per lane. Here lane i of it becomes quad formant[i],
            // at lane l.
            m.formant[i].ic1eq.setLane (l, w.formants[b].ic1eq[i]);
            m.formant[i].ic2eq.setLane (l, w.formants[b].ic2eq[i]);
        }
    }
    takeCoefficients (l, w);
}

void WhisperLanes::takeCoefficients (int l, const DemonWhisper& w) noexcept
{
    wobbleCoefficient.setLane (l, w.pitchWobble.coefficient);
    hiss.setLane (l, w.hissFilter);
    for (int b = 0; b < 2; ++b)
        for (int i = 0; i < 3; ++i)
        {
            const SvfQuad& f = w.formants[b];
            SvfQuad& to = mouths[b].formant[i];
            to.a1.setLane (l, f.a1[i]);
            to.a2.setLane (l, f.a2[i]);
            to.a3.setLane (l, f.a3[i]);
            to.k.setLane (l, f.k[i]);
        }
}

// Each voice's own update: its mouths' glides and formant tuning read only what the lanes leave
// untouched (the formants' targets come from nextSyllable, run on the source itself).
void WhisperLanes::updateBlock (const ParameterSnapshot& p, int) noexcept
{
    // Only lanes of real voices update. The others keep the coefficients copied from voice 0 at
    // load.
    for (int l = 0; l < numVoices; ++l)
    {
        sources[l]->updateBlock (p.whisperDemon, p.airMotion);
        // The coefficients are retaken because the update changes them on the source. The filter
        // states stay in the lanes.
        takeCoefficients (l, *sources[l]);
    }
}

void WhisperLanes::storeMouth (int l, int b, WhisperBank& bank) const noexcept
{
    const MouthLanes& m = mouths[b];
    bank.time = m.time[l];
    bank.length = m.length[l];
    bank.amp = m.amp[l];
    bank.pan = m.pan[l];
    bank.rasp = m.rasp[l];
}

// A sample's draws where some mouth's syllable ends: each voice in the order it makes them
// alone (the growl's two, then per mouth its syllable if it ends, its noise and its hiss).
void WhisperLanes::drawOneByOne (int syllableEnds, float airMotion, FloatQuad* draws) noexcept
{
    // There are six draws per lane. Draws 0 and 1 feed the growl's jitter and wobble, 2+2b feeds
    // mouth b's noise and 3+2b its hiss. Lanes without a voice keep zero.
    alignas (16) float d[6][numLanes] = {};
    for (int l = 0; l < numVoices; ++l)
    {
        DemonWhisper& w = *sources[l];
        // The lane generator's state goes to the voice first, so the voice continues the lane's
        // sequence. It is taken back after the voice's draws.
        random.storeLane (l, w.rng);
        d[0][l] = w.rng.nextBipolar();
        d[1][l] = w.rng.nextBipolar();
        for (int b = 0; b < 2; ++b)
        {
            // Bit 4*b + l marks mouth b of lane l. For example, syllableEnds 0x20 is mouth 1 of
            // voice 1.
            if ((syllableEnds >> (4 * b + l)) & 1)
            {
                WhisperBank& bank = w.banks[b];
                // The bank's lanes are written to the source before nextSyllable, which reads and
                // rewrites them. The results are then loaded back into the lanes.
                storeMouth (l, b, bank);
                w.nextSyllable (bank, airMotion);
                MouthLanes& m = mouths[b];
                m.time.setLane (l, bank.time);
                m.length.setLane (l, bank.length);
                m.amp.setLane (l, bank.amp);
                m.pan.setLane (l, bank.pan);
                m.rasp.setLane (l, bank.rasp);
            }
            d[2 + 2 * b][l] = w.rng.nextBipolar();
            d[3 + 2 * b][l] = w.rng.nextBipolar();
        }
        random.setLane (l, w.rng);
    }
    for (int k = 0; k < 6; ++k)
        draws[k] = loadQuad (d[k]);
}

void WhisperLanes::render (const ParameterSnapshot& p, Xorshift32*, FloatQuad& left, FloatQuad& right) noexcept
{
    const float sr = sampleRate;
    const float demon = p.whisperDemon;

    // The syllable clocks first: whether any draw of this sample must wait for a syllable.
    const float tick = 1.0f / sr;
    // This masks off lanes without voices. For example, three voices give 0b0111.
    const int usedLanes = (1 << numVoices) - 1;
    int syllableEnds = 0;
    for (int b = 0; b < 2; ++b)
    {
        MouthLanes& m = mouths[b];
        m.time = m.time + tick;
        // Each mouth's ends occupy four bits of their own: mouth 0 uses bits 0-3 and mouth 1 uses
        // bits 4-7.
        syllableEnds |= (laneBits (m.time >= m.length) & usedLanes) << (4 * b);
    }
    FloatQuad draws[6];
    if (syllableEnds == 0)
        for (auto& d : draws)
            d = random.nextBipolar();
    else
        drawOneByOne (syllableEnds, p.airMotion, draws);

    jitter = 0.999f * jitter + 0.001f * draws[0];
    wobble = draws[1] + (wobble - draws[1]) * wobbleCoefficient;

    const FloatQuad increment = (8.0f * jitter + 1.0f + 0.6f * wobble) * pitch / sr;
    const FloatQuad before = sawPhase;
    const FloatQuad s = polyBlepSawExactQuad (sawPhase, increment);
    // A phase that wrapped, and so fell below its value before the step, toggles fry. The voiced
    // part therefore alternates between full and 0.45 gain on every saw cycle.
    fry = fry ^ (before > sawPhase);

    const FloatQuad voiced = s * selectQuad (fry, splatQuad (1.0f), splatQuad (0.45f)) * demon * 1.6f;
    // Demon 1 leaves 0.6 of the noise, and demon 0 leaves all of it.
    const float noiseMix = 1.0f - 0.4f * demon;

    FloatQuad sumL = splatQuad (0.0f);
    FloatQuad sumR = splatQuad (0.0f);
    for (int b = 0; b < 2; ++b)
    {
        MouthLanes& m = mouths[b];
        // The arc runs from 0 to pi over a syllable. Its sine is clamped at 0 before the 0.8
        // power, so the power sees only non-negative values.
        const FloatQuad arc = pi * m.time / m.length;
        const FloatQuad sines = byPairs (arc, numVoices, [] (DoublePair x) { return fastmath::sinOfPair (x); });
        const FloatQuad shape =
            byPairs (atLeast (sines, 0.0f), numVoices,
                     [] (DoublePair x) { return fastmath::powOfPair (x, static_cast<double> (0.8f)); });
        const FloatQuad env = shape * m.amp;
        // The envelope is divided by amp, floored at 0.05. At the envelope's peak with amp 0.5,
        // this gives 0.65 * 0.5 / 0.5 + 0.35 = 1.0 times the voiced part.
        const FloatQuad e = (0.65f * env / atLeast (m.amp, 0.05f) + 0.35f) * voiced + noiseMix * draws[2 + 2 * b];

        const FloatQuad band0 = m.formant[0].tick (e).band;
        const FloatQuad band1 = m.formant[1].tick (e).band;
        const FloatQuad band2 = m.formant[2].tick (e).band;
        const FloatQuad vowel = band0 * 1.0f + band1 * 0.7f + band2 * 0.45f;

        // Rasp decays every sample and is renewed only when nextSyllable writes a new bank.
        m.rasp = m.rasp * 0.9985f;
        const FloatQuad h = hiss.tick (draws[3 + 2 * b]).high; // shared: ticks once per mouth

        const FloatQuad t = h * m.rasp * 0.8f + vowel * env;
        // A pan of 0 sends the mouth fully left, and 1 sends it fully right.
        sumL += (1.0f - m.pan) * t;
        sumR += m.pan * t;
    }
    left = sumL * 0.95f;
    right = sumR * 0.95f;
}

void WhisperLanes::store() noexcept
{
    for (int l = 0; l < numVoices; ++l)
    {
        DemonWhisper& w = *sources[l];
        w.pitch = pitch[l];
        w.jitter = jitter[l];
        w.sawPhase = sawPhase[l];
        w.pitchWobble.state = wobble[l];
        w.fry = fry[l] != 0;
        random.storeLane (l, w.rng);
        w.hissFilter.ic1eq = hiss.ic1eq[l];
        w.hissFilter.ic2eq = hiss.ic2eq[l];
        for (int b = 0; b < 2; ++b)
        {
            storeMouth (l, b, w.banks[b]);
            for (int i = 0; i < 3; ++i)
            {
                // Lane i of the voice's formant quad gets formant i's state, the reverse of
                // loadLane.
                w.formants[b].ic1eq.setLane (i, mouths[b].formant[i].ic1eq[l]);
                w.formants[b].ic2eq.setLane (i, mouths[b].formant[i].ic2eq[l]);
            }
        }
    }
}
} // namespace morvane::lanes
