#include "engine/master/DelayReverb.h"

#include "engine/master/LineRun.h"

#include "engine/blocks/EngineMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace morvane
{
namespace
{
    // Prime base lengths (samples at 48 kHz), so the lines' echoes rarely coincide.
    constexpr float baseLength[DelayReverb::numLines] = {1013.0f, 1187.0f, 1361.0f, 1559.0f,
                                                         1721.0f, 1931.0f, 2113.0f, 2381.0f};

    // 1 / sqrt(8): makes the Hadamard mix orthogonal, so the network loses energy only
    // through the line gains and the damping.
    constexpr float hadamardScale = 0.35355338f;

    FloatQuad abs4 (FloatQuad v) noexcept { return floatsOf (bitsOf (v) & 0x7FFFFFFF); }

    FloatQuad max4 (FloatQuad a, FloatQuad b) noexcept { return selectQuad (a < b, b, a); }

    // Rows of four samples of four lines turned into four samples' quads of those lines.
    void transpose (const FloatQuad (&rows)[4], FloatQuad (&columns)[4]) noexcept
    {
        const FloatQuad t0 = interleavedLow (rows[0], rows[1]);
        const FloatQuad t1 = interleavedLow (rows[2], rows[3]);
        const FloatQuad t2 = interleavedHigh (rows[0], rows[1]);
        const FloatQuad t3 = interleavedHigh (rows[2], rows[3]);
        columns[0] = lowHalves (t0, t1);
        columns[1] = highHalves (t0, t1);
        columns[2] = lowHalves (t2, t3);
        columns[3] = highHalves (t2, t3);
    }
} // namespace

void DelayReverb::prepare (float newSampleRate)
{
    sampleRate = newSampleRate;
    const float dampingCoefficient = OnePole::coefficientFor (5500.0f, sampleRate);
    for (int i = 0; i < numLines; ++i)
    {
        lines[i].allocate (static_cast<int32_t> (0.25f * sampleRate));
        damping[i].coefficient = dampingCoefficient;
    }
    inputLeft.allocate (static_cast<int32_t> (0.1f * sampleRate));
    inputRight.allocate (static_cast<int32_t> (0.1f * sampleRate));
}

void DelayReverb::clear() noexcept
{
    for (auto& line : lines)
        line.clear();
    inputLeft.clear();
    inputRight.clear();
}

void DelayReverb::setSize (float size) noexcept
{
    const float scale = (size * 1.1f + 0.55f) * sampleRate / 48000.0f;
    const float decay = (size * 12.0f + 1.5f) * sampleRate; // samples for a 60 dB fall
    for (int i = 0; i < numLines; ++i)
    {
        lineLength[i] = scale * baseLength[i];
        lineGain[i] = std::pow (10.0f, lineLength[i] * -3.0f / decay);
    }
}

float DelayReverb::process (float inL, float inR, float& outL, float& outR) noexcept
{
    float loudest = 0.0f;
    processBlock (&inL, &inR, &outL, &outR, &loudest, 1);
    return loudest;
}

void DelayReverb::processBlock (
    const float* inL, const float* inR, float* outL, float* outR, float* loudest, int numSamples) noexcept
{
    // A run shorter than every line's delay reads nothing the run itself writes, so each line is
    // read for the whole run first and written after it; in between the eight lines step side by
    // side, four to an instruction.
    float shortest = static_cast<float> (lines[0].mask - 2);
    for (const float length : lineLength)
        shortest = std::min (shortest, std::max (length, 1.0f));
    const int longestRun = std::clamp (static_cast<int> (shortest) - 2, 1, maxRun);
    const float preDelay = sampleRate * 0.025f;

    for (int start = 0; start < numSamples; start += longestRun)
    {
        const int n = std::min (longestRun, numSamples - start);
        const int quads = (n + 3) / 4 * 4; // reads past n are never used
        alignas (16) float pre[2][maxRun];
        alignas (16) float lineTap[numLines][maxRun];
        alignas (16) float tap[maxRun][numLines];
        alignas (16) float written[maxRun][numLines];

        // The pre-delay reads follow their writes: the run is written first, then read.
        const int32_t firstLeft = inputLeft.writeIndex + 1;
        const int32_t firstRight = inputRight.writeIndex + 1;
        for (int s = 0; s < n; ++s)
        {
            inputLeft.write (inL[start + s]);
            inputRight.write (inR[start + s]);
        }
        readRun (inputLeft, preDelay, firstLeft, quads, pre[0]);
        readRun (inputRight, preDelay, firstRight, quads, pre[1]);
        for (int i = 0; i < numLines; ++i)
            readRun (lines[i], lineLength[i], lines[i].writeIndex, quads, lineTap[i]);
        for (int s = 0; s < quads; s += 4)
            for (int group = 0; group < numLines; group += 4)
            {
                const FloatQuad rows[4] = {loadQuad (&lineTap[group][s]), loadQuad (&lineTap[group + 1][s]),
                                           loadQuad (&lineTap[group + 2][s]), loadQuad (&lineTap[group + 3][s])};
                FloatQuad columns[4];
                transpose (rows, columns);
                for (int k = 0; k < 4; ++k)
                    storeQuad (&tap[s + k][group], columns[k]);
            }

        FloatQuad stateA = {damping[0].state, damping[1].state, damping[2].state, damping[3].state};
        FloatQuad stateB = {damping[4].state, damping[5].state, damping[6].state, damping[7].state};
        const FloatQuad coefficientA = {damping[0].coefficient, damping[1].coefficient, damping[2].coefficient,
                                        damping[3].coefficient};
        const FloatQuad coefficientB = {damping[4].coefficient, damping[5].coefficient, damping[6].coefficient,
                                        damping[7].coefficient};
        const FloatQuad gainA = {lineGain[0], lineGain[1], lineGain[2], lineGain[3]};
        const FloatQuad gainB = {lineGain[4], lineGain[5], lineGain[6], lineGain[7]};
        // Negating is exact, so a + (-b) is a - b to the bit.
        const FloatQuad flipOdd = {1.0f, -1.0f, 1.0f, -1.0f};
        const FloatQuad flipHigh = {1.0f, 1.0f, -1.0f, -1.0f};

        for (int s = 0; s < n; ++s)
        {
            const FloatQuad xA = loadQuad (&tap[s][0]);
            const FloatQuad xB = loadQuad (&tap[s][4]);
            stateA = xA + (stateA - xA) * coefficientA;
            stateB = xB + (stateB - xB) * coefficientB;
            FloatQuad a = stateA * gainA;
            FloatQuad b = stateB * gainB;

            // The Hadamard transform's three butterfly stages: pairs 1, 2 and 4 apart.
            a = shuffled<0, 0, 2, 2> (a) + shuffled<1, 1, 3, 3> (a) * flipOdd;
            b = shuffled<0, 0, 2, 2> (b) + shuffled<1, 1, 3, 3> (b) * flipOdd;
            a = lowHalves (a, a) + highHalves (a, a) * flipHigh;
            b = lowHalves (b, b) + highHalves (b, b) * flipHigh;
            const FloatQuad mixedA = (a + b) * hadamardScale;
            const FloatQuad mixedB = (a - b) * hadamardScale;

            // Left feeds the even lines and leaves through them, right the odd ones.
            const FloatQuad feed = FloatQuad{pre[0][s], pre[1][s], pre[0][s], pre[1][s]} * 0.5f;
            const FloatQuad writeA = feed + mixedA;
            const FloatQuad writeB = feed + mixedB;
            storeQuad (&written[s][0], writeA);
            storeQuad (&written[s][4], writeB);
            const FloatQuad loud = max4 (abs4 (writeA), abs4 (writeB));
            loudest[start + s] = std::max ({loudest[start + s], std::fabs (inL[start + s]), std::fabs (inR[start + s]),
                                            std::max (loud[0], loud[1]), std::max (loud[2], loud[3])});

            // Each output sums its four lines in line order.
            outL[start + s] = (((mixedA[0] + mixedA[2]) + mixedB[0]) + mixedB[2]) * 0.5f;
            outR[start + s] = (((mixedA[1] + mixedA[3]) + mixedB[1]) + mixedB[3]) * 0.5f;
        }

        alignas (16) float states[numLines];
        storeQuad (states, stateA);
        storeQuad (states + 4, stateB);
        for (int i = 0; i < numLines; ++i)
            damping[i].state = states[i];
        for (int i = 0; i < numLines; ++i)
            for (int s = 0; s < n; ++s)
                lines[i].write (written[s][i]);
    }
}

bool DelayReverb::settleBelow (float threshold) noexcept
{
    for (const auto& d : damping)
        if (!(std::fabs (d.state) < threshold))
            return false;
    clear();
    for (auto& d : damping)
        d.state = 0.0f;
    return true;
}

void DelayReverb::skipSilence (int numSamples) noexcept
{
    for (auto& line : lines)
        line.skip (numSamples);
    inputLeft.skip (numSamples);
    inputRight.skip (numSamples);
}
} // namespace morvane
