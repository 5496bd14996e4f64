/*
 * Rolls effect settings from a fresh per-thread seed, never repeating the last character picked,
 * stores that pick, applies the values and returns the roll's name.
 */
#include "processor/MorvaneProcessor.h"
#include "processor/randomizer/FxRandomizer.h"
#include "processor/randomizer/ThreadRandom.h"

juce::String MorvaneProcessor::randomizeFx()
{
    const auto seed = static_cast<uint32_t> (morvane::threadRandom().nextInt());
    const auto roll = morvane::buildFxRandomization (seed, lastFxCharacter);
    lastFxCharacter = roll.characterIndex;
    morvane::applyFxRandomization (parameters, roll);
    return juce::String::fromUTF8 (roll.name.c_str());
}
