#include "ExpectedParameters.h"

#include <string>

const std::vector<ExpectedParameter>& expectedParameters()
{
    static const std::vector<ExpectedParameter> list = []
    {
        std::vector<ExpectedParameter> head{
            {"Drone Level", ""},
            {"Drone Detune", ""},
            {"Drone Fold", ""},
            {"Drone Sub", ""},
            {"Metal Level", ""},
            {"Metal Resonance", ""},
            {"Metal Tone", ""},
            {"Air Level", ""},
            {"Air Motion", ""},
            {"Piano Level", ""},
            {"Piano Break", ""},
            {"Whisper Level", ""},
            {"Whisper Demon", ""},
            {"Hell's Bells Level", ""},
            {"Hell's Bells Sinister", ""},
            {"Twisted Strings Level", ""},
            {"Twisted Strings Sinister", ""},
            {"Ghost Piano Level", ""},
            {"Ghost Piano Break", ""},
            {"Organ Level", ""},
            {"Organ Dement", ""},
            {"Organ Stops", ""},
            {"Heartbeat Level", ""},
            {"Heartbeat Rate", "BPM"},
            {"Heartbeat Panic", ""},
            {"Chains Level", ""},
            {"Chains Rattle", ""},
            {"Chains Rust", ""},
            {"Cutoff", "Hz"},
            {"Resonance", ""},
            {"Filter Env", ""},
            {"Attack", "s"},
            {"Decay", "s"},
            {"Sustain", ""},
            {"Release", "s"},
            {"MORVANE", ""},
            {"CRUSH", ""},
            {"Ring Mix", ""},
            {"Ring Freq", "Hz"},
            {"Wobble", ""},
            {"Gate Depth", ""},
            {"Gate Rate", ""},
        };
        static const char* const gateNames[16] = {
            "Gate Step 1",  "Gate Step 2",  "Gate Step 3",  "Gate Step 4",  "Gate Step 5",  "Gate Step 6",
            "Gate Step 7",  "Gate Step 8",  "Gate Step 9",  "Gate Step 10", "Gate Step 11", "Gate Step 12",
            "Gate Step 13", "Gate Step 14", "Gate Step 15", "Gate Step 16",
        };
        for (auto* name : gateNames)
            head.push_back ({name, ""});
        const std::vector<ExpectedParameter> tail{
            {"Distortion Drive", ""}, {"Distortion Tone", ""}, {"Distortion Mix", ""}, {"Distortion Type", ""},
            {"Delay Mix", ""},        {"Delay Feedback", ""},  {"Delay Time", ""},     {"Reverb Mix", ""},
            {"Reverb Size", ""},      {"Sting Level", ""},     {"Sting Type", ""},     {"Sting Zone (C6+)", ""},
            {"Output", "dB"},
        };
        head.insert (head.end(), tail.begin(), tail.end());
        return head;
    }();
    return list;
}

const std::vector<ExpectedText>& expectedTexts()
{
    // Indexes count from 0 in host order.
    static const std::vector<ExpectedText> list{
        {0, 0.0f, "0%"},       {0, 0.5f, "50%"},          {0, 1.0f, "100%"},           {23, 0.0f, "30 BPM"},
        {23, 1.0f, "200 BPM"}, {28, 0.0f, "40 Hz"},       {28, 1.0f, "16.00 kHz"},     {31, 0.0f, "1 ms"},
        {31, 1.0f, "10.00 s"}, {34, 1.0f, "15.00 s"},     {38, 0.0f, "5 Hz"},          {38, 1.0f, "2.00 kHz"},
        {41, 0.0f, "1/8"},     {41, 1.0f, "1/16T"},       {61, 1.0f, "Blown Speaker"}, {63, 1.0f, "95%"},
        {64, 0.0f, "1/4"},     {68, 1.0f, "Metal Crash"}, {70, 0.0f, "-36.0 dB"},      {70, 1.0f, "6.0 dB"},
    };
    return list;
}
