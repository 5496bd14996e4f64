/*
 * Holds the tests' own record of the plugin's parameters, kept apart from the processor's table:
 * for each one, its id, display name, unit, plain range, default and the snapshot field or gate
 * step it should fill, plus the names of the four choice parameters. expectedOrder builds the list
 * once, in host order, from 42 fixed entries, 16 generated gate steps and a 13-entry tail, and
 * every call returns the same static vector. Tests walk it beside the processor's parameter list
 * by index, so an entry's position is part of what it asserts.
 */
#pragma once

#include "engine/ParameterSnapshot.h"

#include <cstdint>
#include <string>
#include <vector>

namespace morvane_test
{
// The snapshot field a parameter fills: one of the three kinds, or a gate step.
struct ExpectedField
{
    using S = morvane::ParameterSnapshot;
    // Each constructor sets one member and leaves the rest at their null or -1 defaults, so a
    // reader tells the kinds apart by which member is set. The three pointer constructors are
    // implicit, so list entries can give &S::field directly.
    ExpectedField (float S::*field) : real (field) {}
    ExpectedField (int32_t S::*field) : index (field) {}
    ExpectedField (bool S::*field) : flag (field) {}
    // Explicit so a stray int never converts to an ExpectedField; only the gate steps use it, with
    // a step index of 0 to 15.
    explicit ExpectedField (int step) : gateStep (step) {}

    float S::*real = nullptr;
    int32_t S::*index = nullptr;
    bool S::*flag = nullptr;
    // -1 marks an entry that is not a gate step.
    int gateStep = -1;
};

struct ExpectedParameter
{
    const char* id;
    const char* name;
    const char* unit;
    float minimum; // in parameter units; a choice counts its indexes, a switch is 0 to 1
    float maximum;
    // In the same plain units as minimum and maximum: heartRate's 70 is BPM within 30 to 200, not
    // a normalised value.
    float defaultValue;
    ExpectedField field;
};

// The tests' own list of every parameter in host order, written apart from the parameter table so that the
// table is checked, not restated.
inline const std::vector<ExpectedParameter>& expectedOrder()
{
    // The lambda runs once, as a function-local static initialiser, so the list is built on the
    // first call only.
    static const std::vector<ExpectedParameter> order = []
    {
        using S = morvane::ParameterSnapshot;
        std::vector<ExpectedParameter> list{
            {"droneLevel", "Drone Level", "", 0.0f, 1.0f, 0.8f, &S::droneLevel},
            {"droneDetune", "Drone Detune", "", 0.0f, 1.0f, 0.35f, &S::droneDetune},
            {"droneFold", "Drone Fold", "", 0.0f, 1.0f, 0.2f, &S::droneFold},
            {"droneSub", "Drone Sub", "", 0.0f, 1.0f, 0.3f, &S::droneSub},
            {"metalLevel", "Metal Level", "", 0.0f, 1.0f, 0.4f, &S::metalLevel},
            {"metalResonance", "Metal Resonance", "", 0.0f, 1.0f, 0.7f, &S::metalResonance},
            {"metalTone", "Metal Tone", "", 0.0f, 1.0f, 0.5f, &S::metalTone},
            {"airLevel", "Air Level", "", 0.0f, 1.0f, 0.25f, &S::airLevel},
            {"airMotion", "Air Motion", "", 0.0f, 1.0f, 0.4f, &S::airMotion},
            {"pianoLevel", "Piano Level", "", 0.0f, 1.0f, 0.0f, &S::pianoLevel},
            {"pianoBreak", "Piano Break", "", 0.0f, 1.0f, 0.5f, &S::pianoBreak},
            {"whisperLevel", "Whisper Level", "", 0.0f, 1.0f, 0.0f, &S::whisperLevel},
            {"whisperDemon", "Whisper Demon", "", 0.0f, 1.0f, 0.4f, &S::whisperDemon},
            {"bellLevel", "Hell's Bells Level", "", 0.0f, 1.0f, 0.0f, &S::bellLevel},
            {"bellSinister", "Hell's Bells Sinister", "", 0.0f, 1.0f, 0.3f, &S::bellSinister},
            {"symphonyLevel", "Twisted Strings Level", "", 0.0f, 1.0f, 0.0f, &S::symphonyLevel},
            {"symphonyTwist", "Twisted Strings Sinister", "", 0.0f, 1.0f, 0.3f, &S::symphonyTwist},
            {"ghostLevel", "Ghost Piano Level", "", 0.0f, 1.0f, 0.0f, &S::ghostLevel},
            {"ghostBreak", "Ghost Piano Break", "", 0.0f, 1.0f, 0.5f, &S::ghostBreak},
            {"organLevel", "Organ Level", "", 0.0f, 1.0f, 0.0f, &S::organLevel},
            {"organDement", "Organ Dement", "", 0.0f, 1.0f, 0.5f, &S::organDement},
            {"organStops", "Organ Stops", "", 0.0f, 1.0f, 0.5f, &S::organStops},
            {"heartLevel", "Heartbeat Level", "", 0.0f, 1.0f, 0.0f, &S::heartLevel},
            {"heartRate", "Heartbeat Rate", "BPM", 30.0f, 200.0f, 70.0f, &S::heartRate},
            {"heartPanic", "Heartbeat Panic", "", 0.0f, 1.0f, 0.2f, &S::heartPanic},
            {"chainLevel", "Chains Level", "", 0.0f, 1.0f, 0.0f, &S::chainLevel},
            {"chainRattle", "Chains Rattle", "", 0.0f, 1.0f, 0.4f, &S::chainRattle},
            {"chainRust", "Chains Rust", "", 0.0f, 1.0f, 0.5f, &S::chainRust},
            {"cutoff", "Cutoff", "Hz", 40.0f, 16000.0f, 2500.0f, &S::cutoff},
            {"resonance", "Resonance", "", 0.0f, 1.0f, 0.25f, &S::resonance},
            {"envAmount", "Filter Env", "", 0.0f, 1.0f, 0.3f, &S::envAmount},
            {"attack", "Attack", "s", 0.001f, 10.0f, 1.2f, &S::attack},
            {"decay", "Decay", "s", 0.01f, 10.0f, 1.0f, &S::decay},
            {"sustain", "Sustain", "", 0.0f, 1.0f, 0.8f, &S::sustain},
            {"release", "Release", "s", 0.01f, 15.0f, 3.0f, &S::release},
            {"wrell", "MORVANE", "", 0.0f, 1.0f, 0.3f, &S::wrell},
            {"morvane", "CRUSH", "", 0.0f, 1.0f, 0.15f, &S::morvane},
            {"ringMix", "Ring Mix", "", 0.0f, 1.0f, 0.0f, &S::ringMix},
            {"ringFreq", "Ring Freq", "Hz", 5.0f, 2000.0f, 120.0f, &S::ringFreq},
            {"wobble", "Wobble", "", 0.0f, 1.0f, 0.15f, &S::wobble},
            {"gateDepth", "Gate Depth", "", 0.0f, 1.0f, 0.0f, &S::gateDepth},
            {"gateRate", "Gate Rate", "", 0.0f, 3.0f, 1.0f, &S::gateRate},
        };
        // Gate step defaults, step 0 first.
        const std::string pattern = "x.xx.x.xx..x.xx.";
        // Static so the strings outlive the lambda, because the entries keep only c_str() pointers
        // into them. Both vectors are filled completely before any pointer is taken below, so
        // growing them cannot move a string out from under a stored pointer.
        static std::vector<std::string> gateIds, gateNames;
        for (int i = 0; i < 16; ++i)
        {
            gateIds.push_back ("gate" + std::to_string (i));
            // Names count from 1 while ids count from 0: gate0 is Gate Step 1.
            gateNames.push_back ("Gate Step " + std::to_string (i + 1));
        }
        // An 'x' in the pattern gives a default of 1 (on) and anything else gives 0, so step 0
        // ('x') is on and step 1 ('.') is off. These 16 entries fall at positions 42 to 57,
        // between gateRate and distDrive.
        for (size_t i = 0; i < 16; ++i)
            list.push_back ({gateIds[i].c_str(), gateNames[i].c_str(), "", 0.0f, 1.0f, pattern[i] == 'x' ? 1.0f : 0.0f,
                             ExpectedField (static_cast<int> (i))});
        // Appended after the gate steps, making 42 + 16 + 13 = 71 entries, the count the layout
        // test asserts. Choice ranges count indexes, so distType's 0 to 5 covers its six names.
        const std::vector<ExpectedParameter> tail{
            {"distDrive", "Distortion Drive", "", 0.0f, 1.0f, 0.0f, &S::distDrive},
            {"distTone", "Distortion Tone", "", 0.0f, 1.0f, 0.7f, &S::distTone},
            {"distMix", "Distortion Mix", "", 0.0f, 1.0f, 1.0f, &S::distMix},
            {"distType", "Distortion Type", "", 0.0f, 5.0f, 0.0f, &S::distType},
            {"delayMix", "Delay Mix", "", 0.0f, 1.0f, 0.15f, &S::delayMix},
            {"delayFeedback", "Delay Feedback", "", 0.0f, 0.95f, 0.45f, &S::delayFeedback},
            {"delayTime", "Delay Time", "", 0.0f, 3.0f, 1.0f, &S::delayTime},
            {"reverbMix", "Reverb Mix", "", 0.0f, 1.0f, 0.35f, &S::reverbMix},
            {"reverbSize", "Reverb Size", "", 0.0f, 1.0f, 0.7f, &S::reverbSize},
            {"stingLevel", "Sting Level", "", 0.0f, 1.0f, 0.8f, &S::stingLevel},
            {"stingType", "Sting Type", "", 0.0f, 3.0f, 0.0f, &S::stingType},
            {"stingZone", "Sting Zone (C6+)", "", 0.0f, 1.0f, 1.0f, &S::stingZone},
            {"outputDb", "Output", "dB", -36.0f, 6.0f, -6.0f, &S::outputDb},
        };
        list.insert (list.end(), tail.begin(), tail.end());
        return list;
    }();
    return order;
}

struct ExpectedChoices
{
    const char* id;
    std::vector<const char*> names;
};

inline const std::vector<ExpectedChoices>& expectedChoices()
{
    // Names are in index order, so a choice's plain value picks the name at that position:
    // gateRate's default of 1 reads as 1/16.
    static const std::vector<ExpectedChoices> choices{
        {"gateRate", {"1/8", "1/16", "1/32", "1/16T"}},
        {"distType", {"Tube", "Tape", "Fuzz", "Wavefold", "Bitcrush", "Blown Speaker"}},
        {"delayTime", {"1/4", "1/8.", "1/8", "1/16"}},
        {"stingType", {"Slam", "Shriek Stabs", "Sub Boom", "Metal Crash"}},
    };
    return choices;
}
} // namespace morvane_test
