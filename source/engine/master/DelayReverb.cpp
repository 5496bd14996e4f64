#include "engine/master/DelayReverb.h"

#include "engine/blocks/EngineMath.h"

#include <algorithm>
#include <cmath>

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

    // One butterfly stage of the transform: pairs h apart.
    template <int h>
    void hadamardStage (float (&v)[DelayReverb::numLines]) noexcept
    {
        for (int s = 0; s < DelayReverb::numLines; s += 2 * h)
            for (int j = s; j < s + h; ++j)
            {
                const float a = v[j];
                const float b = v[j + h];
                v[j] = a + b;
                v[j + h] = a - b;
            }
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
    inputLeft.write (inL);
    inputRight.write (inR);
    float loudest = std::max (std::fabs (inL), std::fabs (inR));
    const float preDelay = sampleRate * 0.025f;
    const float pL = inputLeft.read (preDelay);
    const float pR = inputRight.read (preDelay);

    float v[numLines];
    for (int i = 0; i < numLines; ++i)
        v[i] = damping[i].step (lines[i].read (lineLength[i])) * lineGain[i];

    // In-place fast Hadamard transform: H8[i][j] = (-1)^popcount(i & j), unnormalised. Each
    // stage spelled out with constant bounds, so the compiler unrolls it.
    hadamardStage<1> (v);
    hadamardStage<2> (v);
    hadamardStage<4> (v);

    // Left feeds the even lines and leaves through them, right the odd ones.
    outL = 0.0f;
    outR = 0.0f;
    for (int i = 0; i < numLines; ++i)
    {
        const float mixed = v[i] * hadamardScale;
        const float written = ((i & 1) == 0 ? pL : pR) * 0.5f + mixed;
        lines[i].write (written);
        loudest = std::max (loudest, std::fabs (written));
        if ((i & 1) == 0)
            outL += mixed;
        else
            outR += mixed;
    }
    outL *= 0.5f;
    outR *= 0.5f;
    return loudest;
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
