/*
 * Rolls one set of effect and filter values for one of eleven named characters from a Xorshift32
 * stream. rollCharacter first fills every FxCharacter field through rollGeneric, then applyRecipe
 * redraws or scales the fields that define the chosen character. The gate pattern comes from
 * rollGatePattern, which either alters one of sixteen table patterns or builds a random one. Every
 * value comes from the shared draw helpers, so a given rng state and character index always give
 * the same result, and each call moves rng on by every draw it took.
 */
#include "processor/randomizer/EffectCharacters.h"

#include "processor/randomizer/FxDraws.h"

#include <algorithm>

namespace morvane
{
// Listed in the same order as the Character enum, so a character index selects its name.
const std::array<const char*, numFxCharacters> fxCharacterNames{
    "CAVERNOUS",  "CORRODED",        "PULSING", "SEASICK", "SHREDDED",     "POSSESSED HALL",
    "UNDERWATER", "RADIO FROM HELL", "FROZEN",  "GLITCH",  "DYING MACHINE"};

namespace
{
    // Values 0 to 10 follow the order of fxCharacterNames and are the indexes rollCharacter takes.
    enum Character
    {
        cavernous,
        corroded,
        pulsing,
        seasick,
        shredded,
        possessedHall,
        underwater,
        radioFromHell,
        frozen,
        glitch,
        dyingMachine
    };

    // Toggles and rotations pick positions below this length, which matches the 16 characters of
    // each table pattern.
    constexpr size_t patternLength = 16;

    // Picks one of a few fixed choice indexes.
    template <size_t N>
    int32_t pickFrom (Xorshift32& rng, const std::array<int32_t, N>& choices)
    {
        // drawPick returns an index in [0, N), so the lookup stays inside the array.
        return choices[static_cast<size_t> (drawPick (rng, static_cast<int> (N)))];
    }

    void toggleStep (std::string& pattern, size_t position)
    {
        pattern[position] = pattern[position] == 'x' ? '.' : 'x';
    }

    std::string patternFromTable (Xorshift32& rng)
    {
        const auto& table = gatePatterns();
        // A copy of one table entry, each of the sixteen equally likely.
        std::string pattern = table[static_cast<size_t> (drawPick (rng, static_cast<int> (table.size())))];

        // Half the time, 1 to 3 steps are flipped. The same step can be drawn twice, which undoes
        // the earlier flip.
        if (drawUnit (rng) < 0.5f)
        {
            const int flips = drawPick (rng, 3) + 1;
            for (int i = 0; i < flips; ++i)
                toggleStep (pattern, static_cast<size_t> (drawPick (rng, static_cast<int> (patternLength))));
        }

        // In 30% of rolls the pattern is rotated left by 0 to 15 steps, so step `shift` becomes
        // step 0. A shift of 0 leaves it unchanged.
        if (drawUnit (rng) < 0.3f)
        {
            const auto shift = static_cast<size_t> (drawPick (rng, static_cast<int> (patternLength)));
            std::rotate (pattern.begin(), pattern.begin() + static_cast<std::ptrdiff_t> (shift), pattern.end());
        }
        return pattern;
    }

    std::string randomPattern (Xorshift32& rng)
    {
        const float density = drawUnit (rng);
        // The threshold lies between 0.3 and 0.75, and each step is on when a fresh draw falls
        // below it. A density of 0.5 gives 0.525, so about half the steps come out on.
        const float threshold = density * 0.45f + 0.3f;
        std::string pattern (patternLength, '.');
        for (auto& step : pattern)
            step = threshold > drawUnit (rng) ? 'x' : '.';
        return pattern;
    }

    // Every field gets a value here, in a fixed order of draws; the optional second
    // draws make the recipe start at a data-dependent point of the stream.
    void rollGeneric (Xorshift32& rng, FxCharacter& v)
    {
        v.wrell = drawRange (rng, 0.0f, 0.75f);
        // If the gate draw fails, the range draw is skipped. A curve of 1.4 leans the result
        // toward the low end of 0.05 to 0.4.
        v.morvane = drawUnit (rng) < 0.45f ? drawRange (rng, 0.05f, 0.4f, 1.4f) : 0.0f;
        v.ringMix = drawUnit (rng) < 0.35f ? drawRange (rng, 0.05f, 0.4f) : 0.0f;

        // Both draws are always taken; low rates and audio rates never meet between 70 and 90 Hz.
        const float d1 = drawUnit (rng);
        const float d2 = drawUnit (rng);
        // With d2 at 0.5, the low branch gives 39 Hz and the high branch about 329 Hz. The high
        // branch spans 90 to 1200 Hz.
        v.ringFreq = d1 < 0.55f ? 8.0f + 62.0f * d2 : 90.0f * std::pow (13.333333f, d2);

        v.wobble = drawUnit (rng) < 0.5f ? drawRange (rng, 0.05f, 0.6f, 1.3f) : 0.0f;
        // Any of the six distortion types, each equally likely.
        v.distType = drawPick (rng, 6);
        v.distDrive = drawUnit (rng) < 0.5f ? drawRange (rng, 0.1f, 0.65f) : 0.0f;
        v.distTone = drawRange (rng, 0.3f, 0.9f);
        v.distMix = drawRange (rng, 0.4f, 1.0f);
        v.gateDepth = drawUnit (rng) < 0.3f ? drawRange (rng, 0.4f, 1.0f) : 0.0f;
        v.gateRate = drawPick (rng, 4);
        // The pattern takes a varying number of draws, so every field drawn after it depends on
        // the path it took.
        v.gatePattern = rollGatePattern (rng);
        v.delayMix = drawUnit (rng) < 0.55f ? drawRange (rng, 0.05f, 0.4f) : 0.0f;
        v.delayFeedback = drawRange (rng, 0.15f, 0.75f);
        v.delayTime = drawPick (rng, 4);
        v.reverbMix = drawRange (rng, 0.1f, 0.65f);
        v.reverbSize = drawRange (rng, 0.25f, 1.0f);
        // An exponential sweep, so 1800 to 4000 Hz is about as likely as 4000 to 9000 Hz.
        v.cutoff = drawExpRange (rng, 1800.0f, 16000.0f);
        v.resonance = drawRange (rng, 0.0f, 0.55f, 1.4f);
        v.envAmount = drawRange (rng, 0.0f, 0.7f, 1.3f);
    }

    // Choice indexes: distType Tube 0, Tape 1, Fuzz 2, Wavefold 3, Bitcrush 4, Blown Speaker 5;
    // gateRate 1/8 0, 1/16 1, 1/32 2, 1/16T 3; delayTime 1/4 0, 1/8. 1, 1/8 2, 1/16 3.
    void applyRecipe (Xorshift32& rng, int character, FxCharacter& v)
    {
        // Each case redraws, sets or scales only some fields, and every other field keeps its
        // generic value. Scaling a generic value keeps a generic zero at zero.
        switch (character)
        {
            case cavernous:
                v.reverbMix = drawRange (rng, 0.45f, 0.65f);
                v.reverbSize = drawRange (rng, 0.85f, 1.0f);
                v.delayMix = drawRange (rng, 0.05f, 0.3f);
                v.distDrive *= 0.4f;
                v.morvane *= 0.5f;
                v.gateDepth = 0.0f;
                break;

            case corroded:
                // Bitcrush, Blown Speaker or Fuzz, each equally likely.
                v.distType = pickFrom (rng, std::array<int32_t, 3>{4, 5, 2});
                v.distDrive = drawRange (rng, 0.4f, 0.75f);
                v.distTone = drawRange (rng, 0.3f, 0.6f);
                v.reverbMix = drawRange (rng, 0.1f, 0.35f);
                v.cutoff = drawExpRange (rng, 3000.0f, 9000.0f);
                break;

            case pulsing:
                v.gateDepth = drawRange (rng, 0.7f, 1.0f);
                v.gateRate = pickFrom (rng, std::array<int32_t, 4>{1, 3, 0, 2});
                v.delayMix = drawRange (rng, 0.1f, 0.3f);
                // 1/8. or 1/16, by the index list above.
                v.delayTime = drawUnit (rng) < 0.5f ? 1 : 3;
                break;

            case seasick:
                v.wobble = drawRange (rng, 0.45f, 0.95f);
                v.ringMix = drawRange (rng, 0.15f, 0.45f);
                // Keeps the ring modulator in its sub-audio range, which makes it a slow wobble.
                v.ringFreq = drawRange (rng, 12.0f, 45.0f);
                v.wrell = drawRange (rng, 0.4f, 0.85f);
                v.distDrive *= 0.5f;
                break;

            case shredded:
                v.distType = pickFrom (rng, std::array<int32_t, 3>{2, 0, 3});
                v.distDrive = drawRange (rng, 0.5f, 0.8f);
                v.morvane = drawRange (rng, 0.25f, 0.5f);
                v.cutoff = drawExpRange (rng, 4000.0f, 14000.0f);
                v.reverbMix = drawRange (rng, 0.1f, 0.3f);
                v.delayMix = 0.0f;
                break;

            case possessedHall:
                v.delayMix = drawRange (rng, 0.25f, 0.45f);
                v.delayFeedback = drawRange (rng, 0.5f, 0.8f);
                v.delayTime = drawUnit (rng) < 0.6f ? 1 : 0;
                v.reverbMix = drawRange (rng, 0.35f, 0.6f);
                v.wobble = drawRange (rng, 0.15f, 0.4f);
                v.ringMix = drawRange (rng, 0.08f, 0.25f);
                v.ringFreq = drawExpRange (rng, 150.0f, 800.0f);
                break;

            case underwater:
                v.cutoff = drawExpRange (rng, 500.0f, 1500.0f);
                v.resonance = drawRange (rng, 0.3f, 0.6f);
                v.envAmount = drawRange (rng, 0.0f, 0.3f);
                v.wobble = drawRange (rng, 0.3f, 0.65f);
                v.reverbMix = drawRange (rng, 0.3f, 0.55f);
                v.distDrive = 0.0f;
                v.gateDepth *= 0.5f;
                break;

            case radioFromHell:
                v.distType = pickFrom (rng, std::array<int32_t, 3>{4, 0, 5});
                v.distDrive = drawRange (rng, 0.35f, 0.7f);
                v.distTone = drawRange (rng, 0.25f, 0.5f);
                v.cutoff = drawExpRange (rng, 2500.0f, 5500.0f);
                v.resonance = drawRange (rng, 0.35f, 0.6f);
                v.ringMix = drawRange (rng, 0.1f, 0.3f);
                v.ringFreq = drawExpRange (rng, 300.0f, 1200.0f);
                v.reverbMix = drawRange (rng, 0.05f, 0.25f);
                break;

            case frozen:
                v.reverbMix = drawRange (rng, 0.45f, 0.62f);
                // Fixed values take no draws, so only the drawn fields move the stream here.
                v.reverbSize = 1.0f;
                v.delayMix = drawRange (rng, 0.15f, 0.3f);
                v.delayFeedback = drawRange (rng, 0.55f, 0.75f);
                v.delayTime = 0;
                v.wobble = 0.0f;
                v.gateDepth = 0.0f;
                v.distDrive = 0.0f;
                v.morvane = 0.0f;
                v.cutoff = drawExpRange (rng, 7000.0f, 16000.0f);
                v.envAmount = 0.0f;
                break;

            case glitch:
                v.gateDepth = drawRange (rng, 0.8f, 1.0f);
                v.gateRate = drawUnit (rng) < 0.6f ? 2 : 3;
                // The generic pattern is thrown away, and this roll's draws add to the stream.
                v.gatePattern = rollGatePattern (rng); // the generic pattern's draws stay consumed
                v.distType = 4;
                v.distDrive = drawRange (rng, 0.3f, 0.6f);
                v.delayMix = drawRange (rng, 0.1f, 0.3f);
                v.delayTime = 3;
                v.delayFeedback = drawRange (rng, 0.3f, 0.6f);
                break;

            case dyingMachine:
            // Any index that matches no case above also takes this recipe.
            default:
                v.wobble = drawRange (rng, 0.6f, 1.0f);
                v.distType = 5;
                v.distDrive = drawRange (rng, 0.3f, 0.6f);
                v.ringMix = drawRange (rng, 0.15f, 0.35f);
                v.ringFreq = drawRange (rng, 5.0f, 18.0f);
                v.morvane = drawRange (rng, 0.1f, 0.35f);
                break;
        }
    }
} // namespace

const std::vector<const char*>& gatePatterns()
{
    // Built once, on the first call. All sixteen patterns have 16 steps.
    static const std::vector<const char*> table{
        "x...x...x...x...", "..x...x...x...x.", "x..x..x.x..x..x.", "x.x.....x.x.....",
        "x.xxx.xxx.xxx.xx", "xxxx..xx..x.xx..", "x.x.x.x.x.x.x.x.", "x..x.x..x..x.x..",
        "xxx.xxx.xxx.xx.x", "x...x..x..x.x...", "xx.x.xx.x.xx.x.x", "x.....x...x.....",
        "x..xx..xx..xx..x", "xxxxxxxx........", "x.x..x.x..x.x..x", "xx..xx..x.x.x.x."};
    return table;
}

std::string rollGatePattern (Xorshift32& rng)
{
    // A table-based pattern three times out of four, otherwise a fully random one.
    if (drawUnit (rng) < 0.75f)
        return patternFromTable (rng);
    return randomPattern (rng);
}

FxCharacter rollCharacter (Xorshift32& rng, int character)
{
    FxCharacter v;
    // rollGeneric assigns every field, so none of FxCharacter's default values survive.
    rollGeneric (rng, v);
    // The recipe must come after the generic roll, so that its values overwrite the generic ones.
    applyRecipe (rng, character, v);
    return v;
}
} // namespace morvane
