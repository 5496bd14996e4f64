/*
 * Renders the broken-piano layer of up to four voices at once. load gathers each voice's string
 * filters, delay-line indexes and body resonances into lanes. render reads, filters and feeds back
 * each of the three string loops a quad at a time, while the hammer, grit noise and clunk are
 * stepped voice by voice. store writes the filter, index and body states back. Lines are read and
 * written directly in each voice's own buffers, while their write indexes live in the lanes until
 * store.
 */
#include "engine/voice/lanes/PianoLanes.h"

#include "engine/blocks/EngineMath.h"
#include "engine/blocks/FastMath.h"

#include <algorithm>
#include <cmath>

namespace morvane::lanes
{
void PianoLanes::load (Voice* const* voices, int count) noexcept
{
    numVoices = count;
    for (int l = 0; l < numLanes; ++l)
    {
        // Lanes past the voices repeat lane 0: finite, never written, never stored.
        BrokenPiano& piano = voices[l < count ? l : 0]->piano;
        pianos[l] = &piano;
        const auto& s = piano.lanes;
        for (int i = 0; i < strings; ++i)
        {
            readDelay[i].setLane (l, s.readDelay[i]);
            gain[i].setLane (l, s.gain[i]);
            damping[i].setLane (l, s.damping[i]);
            undamped[i].setLane (l, s.undamped[i]);
            allpass[i].setLane (l, s.allpass[i]);
            heard[i].setLane (l, s.heard[i]);
            leftShare[i].setLane (l, s.leftShare[i]);
            rightShare[i].setLane (l, s.rightShare[i]);
            lowpassState[i].setLane (l, s.lowpassState[i]);
            allpassIn[i].setLane (l, s.allpassIn[i]);
            allpassOut[i].setLane (l, s.allpassOut[i]);
            writeIndex[i].setLane (l, piano.pianoStrings[i].line.writeIndex);
            // A string is written only for a real voice, and only strings 0 and 1 unless the voice
            // has three; for example, a two-string voice gets 1, 1, 0.
            writes[i].setLane (l, l < count && (i < 2 || piano.stringCount == 3) ? 1 : 0);

            const SvfQuad& b = piano.bodyResonances;
            // This is transposed: resonance i of the voice's own quad becomes lane l of row i.
            body[i].ic1eq.setLane (l, b.ic1eq[i]);
            body[i].ic2eq.setLane (l, b.ic2eq[i]);
            body[i].a1.setLane (l, b.a1[i]);
            body[i].a2.setLane (l, b.a2[i]);
            body[i].a3.setLane (l, b.a3[i]);
            body[i].k.setLane (l, b.k[i]);
        }
        // The mask and length come from string 0's line and serve all three strings of the voice.
        const int32_t m = piano.pianoStrings[0].line.mask;
        mask.setLane (l, m);
        lineLength.setLane (l, static_cast<float> (m + 1));
        stringCount.setLane (l, static_cast<float> (piano.stringCount));
        pan.setLane (l, piano.pan);
        grit.setLane (l, piano.grit);
    }
}

void PianoLanes::render (const ParameterSnapshot&, Xorshift32* voiceRng, FloatQuad& left, FloatQuad& right) noexcept
{
    alignas (16) float hammer[numLanes] = {};
    for (int l = 0; l < numVoices; ++l)
    {
        BrokenPiano& piano = *pianos[l];
        if (piano.hammerTime < piano.hammerLength)
        {
            // c is a half sine over the hammer's length: 0 at the start, 1 in the middle, falling
            // back toward 0 at the end.
            const float c = fastSin (pi * piano.hammerTime / piano.hammerLength);
            const float h = piano.hammerFilter.tick (voiceRng[l].nextBipolar()).low;
            hammer[l] = (0.6f * h + c) * c * piano.hammerAmp;
            piano.hammerTime += 1.0f;
        }
    }
    // The strike is shared among the strings, so each string of a three-string voice gets a third;
    // lanes without a voice get 0.
    const FloatQuad excitation = loadQuad (hammer) / stringCount;

    FloatQuad heardOf[strings], leftOf[strings], rightOf[strings];
    for (int i = 0; i < strings; ++i)
    {
        // Each loop's read at its held delay, as DelayLine::read interpolates it.
        FloatQuad pos = toFloats (writeIndex[i]) - readDelay[i];
        // One wrap suffices while the delay is below the line's length. For example, with
        // writeIndex 5, delay 10.25 and length 1024, pos −5.25 becomes 1018.75, which reads 1018
        // and 1019 with frac 0.75; an index of 1023 masks its neighbour to 0.
        pos = selectQuad (pos < 0.0f, pos + lineLength, pos);
        const MaskQuad at = truncatedToInts (pos);
        const FloatQuad frac = pos - toFloats (at);
        alignas (16) int32_t from[numLanes], next[numLanes];
        storeQuad (from, at & mask);
        storeQuad (next, (at + 1) & mask);
        alignas (16) float a[numLanes], b[numLanes];
        for (int l = 0; l < numLanes; ++l)
        {
            // Lanes past the voices gather from voice 0's lines, which keeps the quad finite.
            const float* buffer = pianos[l]->pianoStrings[i].line.buffer.data();
            a[l] = buffer[from[l]];
            b[l] = buffer[next[l]];
        }
        const FloatQuad aQ = loadQuad (a);
        const FloatQuad read = aQ + (loadQuad (b) - aQ) * frac;

        // The loss lowpass and the dispersion allpass.
        const FloatQuad lowpass = read * undamped[i] + damping[i] * lowpassState[i];
        // This is a first-order allpass, y = a·x + x[n−1] − a·y[n−1], where x is the lowpass
        // output.
        const FloatQuad y = allpass[i] * lowpass + allpassIn[i] - allpass[i] * allpassOut[i];
        lowpassState[i] = lowpass;
        allpassIn[i] = lowpass;
        allpassOut[i] = y;

        alignas (16) float fedBack[numLanes];
        alignas (16) int32_t to[numLanes], written[numLanes];
        storeQuad (fedBack, excitation + y * gain[i]);
        storeQuad (to, writeIndex[i]);
        storeQuad (written, writes[i]);
        // Only the sounding strings of real voices are written; writeIndex then moves by writes,
        // so a muted string's index stands still.
        for (int l = 0; l < numVoices; ++l)
            if (written[l] != 0)
                pianos[l]->pianoStrings[i].line.buffer[static_cast<size_t> (to[l])] = fedBack[l];
        writeIndex[i] = (writeIndex[i] + writes[i]) & mask;

        heardOf[i] = y * heard[i];
        leftOf[i] = leftShare[i] * y;
        rightOf[i] = rightShare[i] * y;
    }
    // Summed string by string, a muted one adding an exact 0.
    const FloatQuad s = heardOf[0] + heardOf[1] + heardOf[2];
    const FloatQuad sL = leftOf[0] + leftOf[1] + leftOf[2];
    const FloatQuad sR = rightOf[0] + rightOf[1] + rightOf[2];

    const FloatQuad band0 = body[0].tick (s).band;
    const FloatQuad band1 = body[1].tick (s).band;
    const FloatQuad band2 = body[2].tick (s).band;
    const FloatQuad bodySum = 0.8f * s + 0.3f * band0 + 0.35f * band1 + 0.15f * band2;

    alignas (16) float noise[numLanes] = {};
    // Each voice's generator is drawn in the order hammer, grit, clunk; changing that order
    // changes every voice's noise.
    for (int l = 0; l < numVoices; ++l)
        noise[l] = voiceRng[l].nextBipolar();
    const FloatQuad r = loadQuad (noise);
    // Clearing the sign bit gives |s|. The excess over 0.08 (for example 0.02 when |s| = 0.1) adds
    // grit noise to loud samples.
    const FloatQuad magnitude = floatsOf (bitsOf (s) & MaskQuad::splat (INT32_MAX));
    // maxLanes (0, x) is std::max (x, 0) on every input, NaN and -0 included.
    const FloatQuad excess = maxLanes (splatQuad (0.0f), magnitude - 0.08f);
    FloatQuad d = bodySum * (1.0f + r * grit) + 2.0f * r * grit * excess;

    alignas (16) float dry[numLanes];
    storeQuad (dry, d);
    bool knocked = false;
    for (int l = 0; l < numVoices; ++l)
    {
        BrokenPiano& piano = *pianos[l];
        const float sr = piano.sampleRate;
        // The clunk sounds for a note's first 60 ms.
        if (piano.clunkTime < 0.06f * sr)
        {
            const float u = -piano.clunkTime / sr;
            // u is minus the seconds since the note starts. The pitch glides from 145 Hz (60 + 85)
            // toward 85 Hz, the tone fades as e^(45u) and the highpassed noise as e^(400u).
            piano.clunkPhase += (60.0f * fastExp (60.0f * u) + 85.0f) / sr;
            const float hp = piano.clunkFilter.tick (voiceRng[l].nextBipolar()).high;
            dry[l] += (fastSin (twoPi * piano.clunkPhase) * fastExp (45.0f * u) + 0.5f * fastExp (400.0f * u) * hp) *
                      piano.clunkGain;
            piano.clunkTime += 1.0f;
            knocked = true;
        }
    }
    // d is reloaded only when some voice clunked; otherwise the quad d is kept as it is.
    if (knocked)
        d = loadQuad (dry);

    // The output trims of BrokenPiano::render.
    const FloatQuad side = 0.15f * (sL - sR);
    // With pan 0, all of d goes left. The side share is added on the left and subtracted on the
    // right.
    left = ((1.0f - pan) * d + side) * 4.4f;
    right = (pan * d - side) * 6.0f;
}

void PianoLanes::store() noexcept
{
    // Only what render changes goes back; delays, gains and coefficients were only read. Lanes
    // past numVoices are never stored.
    for (int l = 0; l < numVoices; ++l)
    {
        BrokenPiano& piano = *pianos[l];
        auto& s = piano.lanes;
        for (int i = 0; i < strings; ++i)
        {
            s.lowpassState[i] = lowpassState[i][l];
            s.allpassIn[i] = allpassIn[i][l];
            s.allpassOut[i] = allpassOut[i][l];
            piano.pianoStrings[i].line.writeIndex = writeIndex[i][l];
            piano.bodyResonances.ic1eq.setLane (i, body[i].ic1eq[l]);
            piano.bodyResonances.ic2eq.setLane (i, body[i].ic2eq[l]);
        }
    }
}
} // namespace morvane::lanes
