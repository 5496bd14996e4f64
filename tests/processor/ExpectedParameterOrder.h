#pragma once

#include <string>
#include <vector>

namespace morvane_test
{
struct ExpectedParameter
{
    const char* id;
    const char* name;
    const char* unit;
    float minimum; // in parameter units; a choice counts its indexes, a switch is 0 to 1
    float maximum;
    float defaultValue;
};

// The tests' own list of every parameter in host order, written apart from the parameter table so that the
// table is checked, not restated.
inline const std::vector<ExpectedParameter>& expectedOrder()
{
    static const std::vector<ExpectedParameter> order = []
    {
        std::vector<ExpectedParameter> list{
            {"droneLevel", "Drone Level", "", 0.0f, 1.0f, 0.8f},
            {"droneDetune", "Drone Detune", "", 0.0f, 1.0f, 0.35f},
            {"droneFold", "Drone Fold", "", 0.0f, 1.0f, 0.2f},
            {"droneSub", "Drone Sub", "", 0.0f, 1.0f, 0.3f},
            {"metalLevel", "Metal Level", "", 0.0f, 1.0f, 0.4f},
            {"metalResonance", "Metal Resonance", "", 0.0f, 1.0f, 0.7f},
            {"metalTone", "Metal Tone", "", 0.0f, 1.0f, 0.5f},
            {"airLevel", "Air Level", "", 0.0f, 1.0f, 0.25f},
            {"airMotion", "Air Motion", "", 0.0f, 1.0f, 0.4f},
            {"pianoLevel", "Piano Level", "", 0.0f, 1.0f, 0.0f},
            {"pianoBreak", "Piano Break", "", 0.0f, 1.0f, 0.5f},
            {"whisperLevel", "Whisper Level", "", 0.0f, 1.0f, 0.0f},
            {"whisperDemon", "Whisper Demon", "", 0.0f, 1.0f, 0.4f},
            {"bellLevel", "Hell's Bells Level", "", 0.0f, 1.0f, 0.0f},
            {"bellSinister", "Hell's Bells Sinister", "", 0.0f, 1.0f, 0.3f},
            {"symphonyLevel", "Twisted Strings Level", "", 0.0f, 1.0f, 0.0f},
            {"symphonyTwist", "Twisted Strings Sinister", "", 0.0f, 1.0f, 0.3f},
            {"ghostLevel", "Ghost Piano Level", "", 0.0f, 1.0f, 0.0f},
            {"ghostBreak", "Ghost Piano Break", "", 0.0f, 1.0f, 0.5f},
            {"organLevel", "Organ Level", "", 0.0f, 1.0f, 0.0f},
            {"organDement", "Organ Dement", "", 0.0f, 1.0f, 0.5f},
            {"organStops", "Organ Stops", "", 0.0f, 1.0f, 0.5f},
            {"heartLevel", "Heartbeat Level", "", 0.0f, 1.0f, 0.0f},
            {"heartRate", "Heartbeat Rate", "BPM", 30.0f, 200.0f, 70.0f},
            {"heartPanic", "Heartbeat Panic", "", 0.0f, 1.0f, 0.2f},
            {"chainLevel", "Chains Level", "", 0.0f, 1.0f, 0.0f},
            {"chainRattle", "Chains Rattle", "", 0.0f, 1.0f, 0.4f},
            {"chainRust", "Chains Rust", "", 0.0f, 1.0f, 0.5f},
            {"cutoff", "Cutoff", "Hz", 40.0f, 16000.0f, 2500.0f},
            {"resonance", "Resonance", "", 0.0f, 1.0f, 0.25f},
            {"envAmount", "Filter Env", "", 0.0f, 1.0f, 0.3f},
            {"attack", "Attack", "s", 0.001f, 10.0f, 1.2f},
            {"decay", "Decay", "s", 0.01f, 10.0f, 1.0f},
            {"sustain", "Sustain", "", 0.0f, 1.0f, 0.8f},
            {"release", "Release", "s", 0.01f, 15.0f, 3.0f},
            {"wrell", "MORVANE", "", 0.0f, 1.0f, 0.3f},
            {"morvane", "CRUSH", "", 0.0f, 1.0f, 0.15f},
            {"ringMix", "Ring Mix", "", 0.0f, 1.0f, 0.0f},
            {"ringFreq", "Ring Freq", "Hz", 5.0f, 2000.0f, 120.0f},
            {"wobble", "Wobble", "", 0.0f, 1.0f, 0.15f},
            {"gateDepth", "Gate Depth", "", 0.0f, 1.0f, 0.0f},
            {"gateRate", "Gate Rate", "", 0.0f, 3.0f, 1.0f},
        };
        // Gate step defaults, step 0 first.
        const std::string pattern = "x.xx.x.xx..x.xx.";
        static std::vector<std::string> gateIds, gateNames;
        for (int i = 0; i < 16; ++i)
        {
            gateIds.push_back ("gate" + std::to_string (i));
            gateNames.push_back ("Gate Step " + std::to_string (i + 1));
        }
        for (size_t i = 0; i < 16; ++i)
            list.push_back (
                {gateIds[i].c_str(), gateNames[i].c_str(), "", 0.0f, 1.0f, pattern[i] == 'x' ? 1.0f : 0.0f});
        const std::vector<ExpectedParameter> tail{
            {"distDrive", "Distortion Drive", "", 0.0f, 1.0f, 0.0f},
            {"distTone", "Distortion Tone", "", 0.0f, 1.0f, 0.7f},
            {"distMix", "Distortion Mix", "", 0.0f, 1.0f, 1.0f},
            {"distType", "Distortion Type", "", 0.0f, 5.0f, 0.0f},
            {"delayMix", "Delay Mix", "", 0.0f, 1.0f, 0.15f},
            {"delayFeedback", "Delay Feedback", "", 0.0f, 0.95f, 0.45f},
            {"delayTime", "Delay Time", "", 0.0f, 3.0f, 1.0f},
            {"reverbMix", "Reverb Mix", "", 0.0f, 1.0f, 0.35f},
            {"reverbSize", "Reverb Size", "", 0.0f, 1.0f, 0.7f},
            {"stingLevel", "Sting Level", "", 0.0f, 1.0f, 0.8f},
            {"stingType", "Sting Type", "", 0.0f, 3.0f, 0.0f},
            {"stingZone", "Sting Zone (C6+)", "", 0.0f, 1.0f, 1.0f},
            {"outputDb", "Output", "dB", -36.0f, 6.0f, -6.0f},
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
    static const std::vector<ExpectedChoices> choices{
        {"gateRate", {"1/8", "1/16", "1/32", "1/16T"}},
        {"distType", {"Tube", "Tape", "Fuzz", "Wavefold", "Bitcrush", "Blown Speaker"}},
        {"delayTime", {"1/4", "1/8.", "1/8", "1/16"}},
        {"stingType", {"Slam", "Shriek Stabs", "Sub Boom", "Metal Crash"}},
    };
    return choices;
}
} // namespace morvane_test
