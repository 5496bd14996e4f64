/*
 * Builds one randomized effect setting from a seed and writes it to the plugin's parameters.
 * buildFxRandomization seeds a Xorshift32 and rolls a character other than the previous one. It
 * may blend in a second character and add an accent, then applyFxLimits tames risky combinations
 * and balanceGatePattern keeps the number of gate steps in bounds. fxParameterValues flattens the
 * result into id and value pairs, and applyFxRandomization writes each pair to the value tree
 * state. The same seed and previous character always give the same roll.
 */
#include "processor/randomizer/FxRandomizer.h"

#include "processor/ParameterTable.h"
#include "processor/randomizer/FxDraws.h"

#include <algorithm>
#include <cmath>

namespace morvane
{
namespace
{
    constexpr int numGatePatternSteps = numGateSteps;

    // x of 0 gives a and x of 1 gives b.
    float blendLinear (float a, float b, float x) noexcept { return (b - a) * x + a; }

    // Moves an index that equals `avoid` by 1 to 10 places, so it can never stay equal.
    int pickAvoiding (Xorshift32& rng, int avoid)
    {
        // If `avoid` is outside 0 to 10, no draw can equal it, so the first draw is returned.
        const int index = drawPick (rng, numFxCharacters);
        if (index != avoid)
            return index;
        // An offset of 1 to 10 modulo 11 never lands back on `avoid`. For example, avoid 4 with
        // offset 9 gives 13 % 11 = 2.
        return (index + drawPick (rng, numFxCharacters - 1) + 1) % numFxCharacters;
    }

    void applyAccent (Xorshift32& rng, FxCharacter& v)
    {
        // Six accents, each equally likely. Each one pushes a single area toward its strong end.
        switch (drawPick (rng, 6))
        {
            case 0:
                v.wobble = drawRange (rng, 0.7f, 1.0f);
                break;
            case 1:
                v.ringMix = drawRange (rng, 0.35f, 0.55f);
                break;
            case 2:
                v.delayMix = drawRange (rng, 0.35f, 0.5f);
                v.delayFeedback = drawRange (rng, 0.6f, 0.8f);
                break;
            case 3:
                v.gateDepth = 1.0f;
                break;
            case 4:
                v.resonance = drawRange (rng, 0.55f, 0.75f);
                v.envAmount = drawRange (rng, 0.5f, 0.9f);
                break;
            default:
                v.distDrive = drawRange (rng, 0.6f, 0.8f);
                break;
        }
    }

    // Wraps a multiple onto a step index, so 5 * 7 = 35 maps to 3.
    size_t gateStep (int i) { return static_cast<size_t> (i % numGatePatternSteps); }
} // namespace

FxCharacter blendCharacters (const FxCharacter& a, const FxCharacter& b, float x, Xorshift32& rng)
{
    FxCharacter r;
    r.wrell = blendLinear (a.wrell, b.wrell, x);
    r.morvane = blendLinear (a.morvane, b.morvane, x);
    r.ringMix = blendLinear (a.ringMix, b.ringMix, x);
    // A frequency halfway between a sub-audio wobble and an audio-rate tone suits neither.
    r.ringFreq = x < 0.5f ? a.ringFreq : b.ringFreq;
    r.wobble = blendLinear (a.wobble, b.wobble, x);
    r.distDrive = blendLinear (a.distDrive, b.distDrive, x);
    r.distTone = blendLinear (a.distTone, b.distTone, x);
    r.distMix = blendLinear (a.distMix, b.distMix, x);
    r.gateDepth = blendLinear (a.gateDepth, b.gateDepth, x);
    r.delayMix = blendLinear (a.delayMix, b.delayMix, x);
    r.delayFeedback = blendLinear (a.delayFeedback, b.delayFeedback, x);
    r.reverbMix = blendLinear (a.reverbMix, b.reverbMix, x);
    r.reverbSize = blendLinear (a.reverbSize, b.reverbSize, x);
    // Cutoff is heard on a log scale, so it is blended there.
    r.cutoff = std::exp (std::log (a.cutoff) + (std::log (b.cutoff) - std::log (a.cutoff)) * x);
    r.resonance = blendLinear (a.resonance, b.resonance, x);
    r.envAmount = blendLinear (a.envAmount, b.envAmount, x);

    // Whole values, b winning with probability x; the draws are taken in this order.
    r.distType = x > drawUnit (rng) ? b.distType : a.distType;
    r.gateRate = x > drawUnit (rng) ? b.gateRate : a.gateRate;
    r.gatePattern = x > drawUnit (rng) ? b.gatePattern : a.gatePattern;
    r.delayTime = x > drawUnit (rng) ? b.delayTime : a.delayTime;
    return r;
}

void applyFxLimits (FxCharacter& v)
{
    v.morvane = std::min (v.morvane, 0.5f);
    v.wrell = std::min (v.wrell, 0.55f);
    v.distDrive = std::min (v.distDrive, 0.8f);

    if (v.distDrive > 0.5f)
        v.distTone = std::min (v.distTone, 0.65f);

    // When both are high, both are scaled down. A morvane of 0.4 with a drive of 0.6 becomes 0.3
    // and 0.48.
    if (v.morvane > 0.3f && v.distDrive > 0.45f)
    {
        v.distDrive *= 0.8f;
        v.morvane *= 0.75f;
    }

    if (v.reverbMix > 0.55f)
        v.delayFeedback = std::min (v.delayFeedback, 0.6f);

    if (v.ringMix > 0.3f && v.ringFreq > 200.0f)
        v.ringMix *= 0.6f;

    // Raises a resonant low cutoff to at most twice its value, up to 3000 Hz. 1000 becomes 2000,
    // 2000 becomes 3000, and 4000 stays.
    if (v.resonance > 0.35f)
        v.cutoff = std::max (v.cutoff, std::min (2.0f * v.cutoff, 3000.0f));

    if (v.distDrive > 0.5f)
        v.cutoff = std::max (v.cutoff, 3500.0f);

    if (v.gateDepth > 0.0f)
        v.wobble = std::min (v.wobble, 0.6f);

    // Rough measure of how much the tails pile up.
    const float load =
        (v.reverbSize * 0.6f + 0.6f) * v.reverbMix + (v.delayFeedback + 1.0f) * v.delayMix + v.wrell * 0.7f;
    // For example, a reverb size of 1 and mix of 0.6 give 0.72, a delay feedback of 0.5 and mix of
    // 0.3 give 0.45, and a wrell of 0.4 gives 0.28. The total of 1.45 gives s of about 0.655, and
    // all three shrink by the same factor.
    if (load > 0.95f)
    {
        const float s = 0.95f / load;
        v.reverbMix *= s;
        v.delayMix *= s;
        v.wrell *= s;
    }

    // Drive this low is inaudible: switch the stage off cleanly instead.
    if (v.distDrive < 0.05f)
    {
        v.distDrive = 0.0f;
        v.distMix = 1.0f;
    }

    // Bitcrush, by the index list in the character recipes.
    if (v.distType == 4)
    {
        v.distMix = std::max (v.distMix, 0.75f);
        v.distTone = std::max (v.distTone, 0.62f);
    }

    if (v.ringMix < 0.03f)
        v.ringMix = 0.0f;

    // Delay switched off, with feedback raised to at least 0.35.
    if (v.delayMix < 0.03f)
    {
        v.delayMix = 0.0f;
        v.delayFeedback = std::max (v.delayFeedback, 0.35f);
    }

    if (v.gateDepth < 0.05f)
        v.gateDepth = 0.0f;

    if (v.wobble < 0.03f)
        v.wobble = 0.0f;
}

void balanceGatePattern (std::string& pattern)
{
    auto count = std::count (pattern.begin(), pattern.end(), 'x');

    // Multiples of 5 wrap through every step of 16 (0, 5, 10, 15, 4, ...), so a pattern with fewer
    // than 3 steps on is filled up to 3.
    for (int i = 0; i < numGatePatternSteps && count < 3; ++i)
    {
        auto& step = pattern[gateStep (5 * i)];
        if (step != 'x')
        {
            step = 'x';
            ++count;
        }
    }

    // Multiples of 7 also reach every step of 16 (0, 7, 14, 5, ...). Step 0 is never cleared, and
    // more than 12 steps are trimmed down to 12.
    for (int i = 0; i < numGatePatternSteps && count > 12; ++i)
    {
        const auto p = gateStep (7 * i);
        if (pattern[p] == 'x' && p != 0)
        {
            pattern[p] = '.';
            --count;
        }
    }
}

std::vector<std::pair<std::string, float>> fxParameterValues (const FxCharacter& v)
{
    std::vector<std::pair<std::string, float>> values;
    values.reserve (static_cast<size_t> (numFxValues));

    using S = ParameterSnapshot;
    // Only ringFreq and cutoff are clamped to their parameter ranges here, and delay feedback is
    // capped at 0.9. Other values pass through as they are.
    const auto add = [&values] (const ParameterSpec& spec, float value) { values.emplace_back (spec.id, value); };
    const auto clampToRange = [] (const ParameterSpec& spec, float value)
    { return std::clamp (value, spec.minimum, spec.maximum); };

    add (parameterOf<&S::wrell>, v.wrell);
    add (parameterOf<&S::morvane>, v.morvane);
    add (parameterOf<&S::ringMix>, v.ringMix);
    add (parameterOf<&S::ringFreq>, clampToRange (parameterOf<&S::ringFreq>, v.ringFreq));
    add (parameterOf<&S::wobble>, v.wobble);
    add (parameterOf<&S::distType>, static_cast<float> (v.distType));
    add (parameterOf<&S::distDrive>, v.distDrive);
    add (parameterOf<&S::distTone>, v.distTone);
    add (parameterOf<&S::distMix>, v.distMix);
    add (parameterOf<&S::gateDepth>, v.gateDepth);
    add (parameterOf<&S::gateRate>, static_cast<float> (v.gateRate));
    add (parameterOf<&S::delayMix>, v.delayMix);
    add (parameterOf<&S::delayFeedback>, std::min (v.delayFeedback, 0.9f));
    add (parameterOf<&S::delayTime>, static_cast<float> (v.delayTime));
    add (parameterOf<&S::reverbMix>, v.reverbMix);
    add (parameterOf<&S::reverbSize>, v.reverbSize);
    add (parameterOf<&S::cutoff>, clampToRange (parameterOf<&S::cutoff>, v.cutoff));
    add (parameterOf<&S::resonance>, v.resonance);
    add (parameterOf<&S::envAmount>, v.envAmount);

    // Each gate step becomes 1 or 0, and steps past the end of the string count as off.
    for (int i = 0; i < numGatePatternSteps; ++i)
    {
        const auto index = static_cast<size_t> (i);
        const bool on = index < v.gatePattern.size() && v.gatePattern[index] == 'x';
        add (gateStepParameter (i), on ? 1.0f : 0.0f);
    }
    return values;
}

FxRandomization buildFxRandomization (uint32_t seed, int previousCharacter)
{
    Xorshift32 rng;
    // The unsigned arithmetic wraps modulo 2^32.
    rng.seed (seed * 0x9E3779B1u + 0x5EEDu);
    for (int i = 0; i < 3; ++i)
        rng.next(); // warm-up: nearby seeds otherwise start with similar draws

    const int first = pickAvoiding (rng, previousCharacter);
    FxCharacter v = rollCharacter (rng, first);
    std::string name = fxCharacterNames[static_cast<size_t> (first)];

    // A second character is blended in for 40% of rolls.
    if (drawUnit (rng) < 0.4f)
    {
        // The draws come in this order: the second index, the blend amount, the second character's
        // roll, then the blend's four choice draws.
        const int second = pickAvoiding (rng, first); // may be the previous roll's character
        const float x = drawRange (rng, 0.3f, 0.6f);
        const FxCharacter w = rollCharacter (rng, second);
        v = blendCharacters (v, w, x, rng);
        name += " / ";
        name += fxCharacterNames[static_cast<size_t> (second)];
    }

    // One roll in four gets an accent.
    if (drawUnit (rng) < 0.25f)
        applyAccent (rng, v);

    // The limits run after the blend and the accent, so they act on the final values.
    applyFxLimits (v);
    balanceGatePattern (v.gatePattern);

    FxRandomization roll;
    roll.name = std::move (name);
    // Only the first character is recorded, even when a second one is blended in.
    roll.characterIndex = first;
    roll.values = fxParameterValues (v);
    return roll;
}

void applyFxRandomization (juce::AudioProcessorValueTreeState& parameters, const FxRandomization& roll)
{
    for (const auto& [id, value] : roll.values)
    {
        auto* parameter = parameters.getParameter (juce::String (id));
        // An id with no matching parameter is skipped.
        if (parameter == nullptr)
            continue;

        // Snapping first puts choice and step values on their legal indexes.
        const auto& range = parameter->getNormalisableRange();
        // Each parameter gets its own gesture around the change, so the host sees each as a
        // separate edit.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (value)));
        parameter->endChangeGesture();
    }
}
} // namespace morvane
