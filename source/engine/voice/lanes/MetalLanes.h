#pragma once

#include "engine/blocks/DelayLine.h"
#include "engine/blocks/LaneMath.h"
#include "engine/blocks/OnePole.h"
#include "engine/voice/lanes/WalkLanes.h"

#include <cmath>

namespace morvane::lanes
{
// One of the metal's two loops for the voices of a group: each voice's own line, read and
// written lane by lane as DelayLine's read and write do. Lanes without a voice read the first
// voice's line and write nothing.
struct MetalLoopLanes
{
    float* line[numLanes];
    MaskQuad writeIndex;
    MaskQuad mask;
    FloatQuad length;
    FloatQuad longest;
    FloatQuad damp;

    void setLane (int lane, DelayLine& delay, const OnePole& dampPole) noexcept
    {
        line[lane] = delay.buffer.data();
        writeIndex.setLane (lane, delay.writeIndex);
        mask.setLane (lane, delay.mask);
        length.setLane (lane, static_cast<float> (delay.mask + 1));
        longest.setLane (lane, static_cast<float> (delay.mask - 2));
        damp.setLane (lane, dampPole.state);
    }

    void storeLane (int lane, DelayLine& delay, OnePole& dampPole) const noexcept
    {
        delay.writeIndex = writeIndex[lane];
        dampPole.state = damp[lane];
    }

    // Each delay held between 1 and its line's mask - 2 samples.
    FloatQuad heldDelays (FloatQuad delays) const noexcept
    {
        return minLanes (longest, maxLanes (delays, splatQuad (1.0f)));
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
        const FloatQuad a = {line[0][at[0]], line[1][at[1]], line[2][at[2]], line[3][at[3]]};
        const FloatQuad b = {line[0][after[0]], line[1][after[1]], line[2][after[2]], line[3][after[3]]};
        return a + (b - a) * frac;
    }

    void write (FloatQuad values, int numVoices) noexcept
    {
        alignas (16) float v[numLanes];
        alignas (16) int32_t at[numLanes];
        storeQuad (v, values);
        storeQuad (at, writeIndex);
        for (int l = 0; l < numVoices; ++l)
            line[l][at[l]] = v[l];
        writeIndex = (writeIndex + 1) & mask;
    }
};

struct MetalLanes
{
    MetalLoopLanes loopA, loopB;
    FloatQuad delayA, delayB;
};

// The two loops' delays for the common pitch of each voice.
inline void tuneMetal (MetalLanes& m, FloatQuad frequencyG, float sampleRate) noexcept
{
    m.delayA = m.loopA.heldDelays (sampleRate / frequencyG);
    m.delayB = m.loopB.heldDelays (sampleRate / minLanes (splatQuad (0.2f * sampleRate), 2.756f * frequencyG));
}

struct MetalShape
{
    float feedback;
    float dampCoefficientA;
    float dampCoefficientB;
};

// One sample of the two tanh-limited feedback loops, excited by a faint noise that follows the
// first drone walk's segment start; always running so they ring on when the level is raised.
inline void renderMetal (MetalLanes& m,
                         const MetalShape& s,
                         FloatQuad draw,
                         FloatQuad droneWalkStart,
                         int numVoices,
                         FloatQuad& left,
                         FloatQuad& right) noexcept
{
    const FloatQuad magnitude = floatsOf (bitsOf (droneWalkStart) & MaskQuad::splat (INT32_MAX));
    const FloatQuad excitation = draw * (0.4f * magnitude + 0.6f) * 0.03f;
    const FloatQuad loopA = m.loopA.read (m.delayA);
    const FloatQuad loopB = m.loopB.read (m.delayB);
    m.loopA.damp = loopA + (m.loopA.damp - loopA) * s.dampCoefficientA; // OnePole::step
    m.loopB.damp = loopB + (m.loopB.damp - loopB) * s.dampCoefficientB;
    m.loopA.write (tanhFloatQuad (m.loopA.damp * s.feedback + excitation), numVoices);
    m.loopB.write (tanhFloatQuad (m.loopB.damp * s.feedback * 0.985f + excitation), numVoices);
    left = 1.6f * m.loopA.damp + 0.7f * m.loopB.damp;
    right = 0.9f * m.loopA.damp + 1.4f * m.loopB.damp;
}
} // namespace morvane::lanes
