#include "engine/SynthEngine.h"

#include <algorithm>

namespace morvane
{
namespace
{
    constexpr int firstStingNote = 84; // C6

    // Nothing is cut: each envelope that is running moves to its release.
    void releaseEnvelopes (Voice& voice) noexcept
    {
        if (voice.ampEnv.stage != Envelope::stageIdle)
            voice.ampEnv.stage = Envelope::stageRelease;
        if (voice.filterEnv.stage != Envelope::stageIdle)
            voice.filterEnv.stage = Envelope::stageRelease;
    }
} // namespace

void SynthEngine::handleMidiMessage (const uint8_t* data, int numBytes) noexcept
{
    // Every message acted on has three bytes; shorter ones are malformed and ignored.
    if (data == nullptr || numBytes < 3)
        return;

    // A data byte with the high bit set is not MIDI; masking it would turn it into another
    // note or velocity, so the message is dropped instead.
    const int kind = data[0] & 0xF0;
    const int first = data[1];
    const int second = data[2];
    if (first > 0x7F || second > 0x7F)
        return;

    if (kind == 0x90 && second != 0)
        noteOn (first, static_cast<float> (second) / 127.0f);
    else if (kind == 0x80 || kind == 0x90)
        noteOff (first);
    else if (kind == 0xB0 && (first == 123 || first == 120))
        allNotesOff();
}

void SynthEngine::noteOn (int note, float velocity) noexcept
{
    if (params.stingZone && note >= firstStingNote)
    {
        triggerSting (note, velocity);
        return;
    }

    Voice* chosen = nullptr;
    for (auto& voice : voices)
        if (!voice.isIdle() && voice.note == note)
        {
            chosen = &voice;
            break;
        }

    if (chosen == nullptr)
        for (auto& voice : voices)
            if (voice.isIdle())
            {
                chosen = &voice;
                break;
            }

    if (chosen == nullptr)
    {
        // Steal the oldest; of equal ages the lowest index.
        chosen = &voices[0];
        for (auto& voice : voices)
            if (voice.age < chosen->age)
                chosen = &voice;
    }

    chosen->age = ++voiceAgeCounter;
    chosen->startNote (note, velocity, params);
}

void SynthEngine::triggerSting (int note, float velocity) noexcept
{
    // Unsigned arithmetic keeps the rotation 0, 1, 2, 3 across the counter's wrap.
    const auto count = static_cast<uint32_t> (stingCounter);
    stingCounter = static_cast<int32_t> (count + 1u);
    StingSlot& slot = stings[count % 4u];

    slot.start (note, velocity, params.stingType);
}

void SynthEngine::noteOff (int note) noexcept
{
    for (auto& voice : voices)
        if (!voice.isIdle() && voice.note == note)
            releaseEnvelopes (voice);
}

void SynthEngine::allNotesOff() noexcept
{
    for (auto& voice : voices)
        releaseEnvelopes (voice);
}
} // namespace morvane
