/*
 * Builds the reference renders of the factory presets. Each case names a preset by index and a
 * filename-safe title. renderFactoryPreset plays the shared voice sequence plus one sting note
 * through a fresh processor in host-sized blocks, then thins the stereo result with decimate.
 * presetReferencePath joins a directory and the case name into the .f32 path.
 */
#include "PresetRenders.h"

#include "engine/ReferenceCases.h"
#include "processor/MorvaneProcessor.h"
#include "processor/state/FactoryPresets.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

namespace morvane::reference
{
namespace
{
    constexpr int presetLength = 24000;
    constexpr int presetStride = 7;

    // The voice sequence with a sting note in the middle; a preset with the sting zone off
    // plays it as a voice.
    std::vector<MidiEvent> presetSequence()
    {
        // voiceSequence must already be sorted by time, both for upper_bound and for the block
        // loop that dispatches events.
        auto events = voiceSequence();
        const MidiEvent sting{9000, 0x90, 96, 110};
        // upper_bound places the sting after any event at the same sample 9000, so earlier events
        // keep their order; 0x90 is a note-on on channel 1.
        events.insert (std::upper_bound (events.begin(), events.end(), sting,
                                         [] (const MidiEvent& a, const MidiEvent& b) { return a.at < b.at; }),
                       sting);
        return events;
    }

    // Each run of characters other than letters and digits becomes one underscore, with none at
    // the start or end: "Dark  Hall #2" gives "Dark_Hall_2".
    std::string letters (const char* name)
    {
        std::string out;
        for (const char* c = name; *c != 0; ++c)
        {
            if (std::isalnum (static_cast<unsigned char> (*c)))
                out += *c;
            else if (!out.empty() && out.back() != '_')
                out += '_';
        }
        while (!out.empty() && out.back() == '_')
            out.pop_back();
        return out;
    }
} // namespace

std::vector<PresetCase> presetCases()
{
    std::vector<PresetCase> cases;
    const auto& presets = factoryPresets();
    for (size_t i = 0; i < presets.size(); ++i)
    {
        char number[8];
        // Zero-padded to two digits, so index 3 gives "preset_03_" and the names sort by index.
        std::snprintf (number, sizeof (number), "%02d", static_cast<int> (i));
        cases.push_back ({static_cast<int> (i), std::string ("preset_") + number + "_" + letters (presets[i].name)});
    }
    return cases;
}

Render renderFactoryPreset (int index)
{
    auto processor = std::make_unique<MorvaneProcessor>();
    // The program is set before prepareToPlay, so the preset's values are in place when the engine
    // is prepared.
    processor->setCurrentProgram (index);
    processor->prepareToPlay (renderRate, renderBlock);

    const auto events = presetSequence();
    std::vector<float> left (presetLength), right (presetLength);
    size_t next = 0;
    for (int blockStart = 0; blockStart < presetLength; blockStart += renderBlock)
    {
        // The last block is shorter: 24000 samples make 46 full blocks of 512 and one of 448.
        const int n = std::min (renderBlock, presetLength - blockStart);
        juce::AudioBuffer<float> buffer (2, n);
        buffer.clear();
        juce::MidiBuffer midi;
        // next persists across blocks, so each event is sent once, in the block holding its
        // sample, at its offset within that block.
        for (; next < events.size() && events[next].at < blockStart + n; ++next)
        {
            const auto& e = events[next];
            midi.addEvent (juce::MidiMessage (e.status, e.data1, e.data2), e.at - blockStart);
        }
        processor->processBlock (buffer, midi);
        std::copy_n (buffer.getReadPointer (0), n, left.begin() + blockStart);
        std::copy_n (buffer.getReadPointer (1), n, right.begin() + blockStart);
    }
    return decimate (left, right, presetStride);
}

std::string presetReferencePath (const std::string& directory, const PresetCase& c)
{
    return directory + "/" + c.name + ".f32";
}
} // namespace morvane::reference
