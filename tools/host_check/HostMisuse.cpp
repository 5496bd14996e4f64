/*
 * Checks two kinds of host misuse on a plug-in loaded from its description, each against a
 * reference instance that is treated the same way but within the rules. For a saved state, one
 * byte of the 64-bit private-data size inside the component's base64 state is flipped. A new
 * instance restored from that state must end with the same parameter values and program as one
 * restored from the intact state. For block sizes, one instance renders a note sequence in blocks
 * longer than it was prepared for, and another renders the same audio cut into pieces that fit its
 * own preparation. The two outputs must be finite, audible and equal sample for sample.
 */
#include "HostMisuse.h"

#include "HostAccess.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

namespace
{
// Only this many leading parameters are set and compared, and each loop also stops at the end of a
// shorter list.
constexpr int numOwnParameters = 71;
constexpr double sampleRate = 48000.0;

// The host state with one byte of the component's state changed: JUCE's host keeps the component's state in
// base64, and JUCE's client ends it with its private data, that data's size as 64 bits and an identifier.
juce::MemoryBlock withPrivateDataSizeByteFlipped (const juce::MemoryBlock& hostState, int byte, int mask, Check& check)
{
    // The state is JUCE's binary-wrapped XML. A failed parse, a missing IComponent child or bad
    // base64 each fail the check and return an empty block, which the caller treats as a reason to
    // stop the whole section.
    const auto xml =
        juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
    auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock data;
    if (!check.expect (component != nullptr && data.fromBase64Encoding (component->getAllSubText()),
                       "component state readable"))
        return {};

    static constexpr char identifier[] = "JUCEPrivateData";
    const auto identifierSize = std::strlen (identifier);
    // More than the identifier plus 16 bytes is required, so the 8-byte size field just before the
    // identifier lies wholly inside the data.
    if (!check.expect (data.getSize() > identifierSize + 16 &&
                           std::memcmp (static_cast<const char*> (data.getData()) + data.getSize() - identifierSize,
                                        identifier, identifierSize) == 0,
                       "component state ends with JUCE's private data"))
        return {};

    // This is the start of the 8-byte size field. The cases read it as little-endian: byte 4 with
    // mask 0x01 is bit 32, and byte 7 with mask 0x80 is the sign bit.
    const auto sizeField = data.getSize() - identifierSize - 8;
    data[static_cast<int> (sizeField) + byte] = static_cast<char> (data[static_cast<int> (sizeField) + byte] ^ mask);
    // Only the component's text is replaced, and the rest of the XML stays as it was saved.
    component->deleteAllTextElements();
    component->addTextElement (data.toBase64Encoding());

    juce::MemoryBlock corrupted;
    juce::AudioProcessor::copyXmlToBinary (*xml, corrupted);
    return corrupted;
}

struct Event
{
    // This is a position in the whole stream, not within a block; render turns it into an offset
    // in the block that contains it.
    int sample;
    juce::MidiMessage message;
};

// A chord that builds up over the first blocks and a note that starts late, each on its own sample, so that
// pieces of a long block must each get their own events.
std::vector<Event> notes()
{
    // The blocks of every case add up to more than 20000 samples, so the last note is rendered in
    // each case.
    return {{10, juce::MidiMessage::noteOn (1, 48, (juce::uint8) 110)},
            {700, juce::MidiMessage::noteOn (1, 55, (juce::uint8) 100)},
            {2500, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)},
            {5001, juce::MidiMessage::noteOn (1, 63, (juce::uint8) 90)},
            {9000, juce::MidiMessage::noteOff (1, 48)},
            {20000, juce::MidiMessage::noteOn (1, 72, (juce::uint8) 120)}};
}

// Every channel of the blocks rendered one after another, after preparing with the given maximum.
std::vector<std::vector<float>>
render (juce::AudioPluginInstance& instance, int numChannels, int prepared, const std::vector<int>& blocks)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.outputBuses.add (numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    // Resources are released first, so the layout and maximum block size are applied to an
    // instance that is not prepared; render ends by releasing them again.
    instance.releaseResources();
    instance.setBusesLayout (layout);
    instance.setRateAndBufferSizeDetails (sampleRate, prepared);
    instance.prepareToPlay (sampleRate, prepared);

    std::vector<std::vector<float>> out (static_cast<size_t> (numChannels));
    const auto events = notes();
    juce::MidiBuffer midi;
    int start = 0;
    for (const auto size : blocks)
    {
        juce::AudioBuffer<float> buffer (numChannels, size);
        buffer.clear();
        midi.clear();
        // An event goes to the block whose range [start, start + size) holds it, at its offset
        // there. With blocks 4096, 100 and 3000, the note at 5001 lands in the third block, at
        // offset 805.
        for (const auto& e : events)
            if (e.sample >= start && e.sample < start + size)
                midi.addEvent (e.message, e.sample - start);
        instance.processBlock (buffer, midi);
        for (int ch = 0; ch < numChannels; ++ch)
            out[(size_t) ch].insert (out[(size_t) ch].end(), buffer.getReadPointer (ch),
                                     buffer.getReadPointer (ch) + size);
        start += size;
    }
    instance.releaseResources();
    return out;
}

// The blocks cut into pieces of at most the given size, as the client hands them on.
std::vector<int> cutInto (const std::vector<int>& blocks, int pieceSize)
{
    std::vector<int> pieces;
    for (auto size : blocks)
    {
        // A block exactly pieceSize long stays whole. For example, 4096 in pieces of 1024 gives
        // four pieces of 1024, and 4100 gives four of 1024 and then one of 4.
        for (; size > pieceSize; size -= pieceSize)
            pieces.push_back (pieceSize);
        pieces.push_back (size);
    }
    return pieces;
}
} // namespace

void checkCorruptedHostState (juce::AudioPluginFormatManager& formats,
                              const juce::PluginDescription& description,
                              Check& check)
{
    check.section ("corrupted host state");
    auto source = create (formats, description, check);
    auto intact = create (formats, description, check);
    auto fresh = create (formats, description, check);
    if (source == nullptr || intact == nullptr || fresh == nullptr)
        return;
    // Program 12 is chosen, then every fifth own parameter is set. Stepped parameters with 2 to 99
    // steps go to their top step and all others go to 0.3, so the saved state differs from a fresh
    // one.
    source->setCurrentProgram (12);
    const auto& params = source->getParameters();
    for (int i = 0; i < numOwnParameters && i < params.size(); i += 5)
        params[i]->setValueNotifyingHost (params[i]->getNumSteps() > 1 && params[i]->getNumSteps() < 100 ? 1.0f : 0.3f);
    const auto hostState = stateOf (*source);

    // What the intact state restores, unlike a fresh instance, is what the corrupted one must restore.
    intact->setStateInformation (hostState.getData(), static_cast<int> (hostState.getSize()));
    // This is a reference to the intact instance's parameters, so every later comparison reads the
    // expected values live from that instance.
    const auto& expected = intact->getParameters();
    int moved = 0;
    for (int i = 0; i < numOwnParameters && i < expected.size(); ++i)
        moved += std::abs (expected[i]->getValue() - fresh->getParameters()[i]->getValue()) > 1.0e-3f ? 1 : 0;
    // With fewer than ten moved parameters, a restore that does nothing could pass the comparisons
    // below.
    check.expect (moved >= 10, "the intact state moves parameters, " + juce::String (moved) + " of them");

    const struct
    {
        const char* description;
        int byte;
        int mask;
    } cases[] = {
        {"bit 32 of the private data's size", 4, 0x01},
        {"the private data's size negative", 7, 0x80},
    };
    for (const auto& c : cases)
    {
        const auto corrupted = withPrivateDataSizeByteFlipped (hostState, c.byte, c.mask, check);
        auto restored = create (formats, description, check);
        // A failed corruption or creation ends the whole section and skips any remaining case.
        if (corrupted.isEmpty() || restored == nullptr)
            return;

        // Before the client checked that size, this crashed the host.
        restored->setStateInformation (corrupted.getData(), static_cast<int> (corrupted.getSize()));

        const juce::String what (c.description);
        const auto& restoredParams = restored->getParameters();
        // Each own parameter must match the intact restore within 1e-6, and then the program must
        // match as well.
        for (int i = 0; i < numOwnParameters && i < expected.size() && i < restoredParams.size(); ++i)
            check.expect (std::abs (restoredParams[i]->getValue() - expected[i]->getValue()) < 1.0e-6f,
                          what + ": " + expected[i]->getName (64) + " restored as " +
                              juce::String (restoredParams[i]->getValue()) + ", intact state gives " +
                              juce::String (expected[i]->getValue()));
        check.equal (restored->getCurrentProgram(), intact->getCurrentProgram(), what + ": program");
    }
}

void checkBlocksPastThePreparedMaximum (juce::AudioPluginFormatManager& formats,
                                        const juce::PluginDescription& description,
                                        Check& check)
{
    check.section ("blocks past the prepared maximum");
    const struct
    {
        const char* description;
        int numChannels;
        int prepared;
        int pieceSize; // what the client prepares the instrument with
        std::vector<int> blocks;
    } cases[] = {
        {"prepared with 0", 2, 0, 1024, {4096, 100, 3000, 4096, 4096, 4096, 4096}},
        {"prepared with 1", 2, 1, 1, {8192, 7, 8192, 8192}},
        {"prepared with 512, mono", 1, 512, 512, {4096, 1000, 4096, 513, 4096, 4096, 4096}},
        {"prepared with 8192", 2, 8192, 8192, {65536, 8191, 65536}},
    };

    for (const auto& c : cases)
    {
        const juce::String what (c.description);
        auto instance = create (formats, description, check);
        auto reference = create (formats, description, check);
        if (instance == nullptr || reference == nullptr)
            return;

        // Before the client cut long blocks into pieces, these crashed the host, corrupted its heap or gave NaN.
        const auto heard = render (*instance, c.numChannels, c.prepared, c.blocks);
        const auto expected = render (*reference, c.numChannels, c.pieceSize, cutInto (c.blocks, c.pieceSize));

        for (size_t ch = 0; ch < heard.size(); ++ch)
        {
            const auto channel = what + ", channel " + juce::String ((int) ch);
            const auto& h = heard[ch];
            const auto& e = expected[ch];
            check.expect (std::all_of (h.begin(), h.end(), [] (float s) { return std::isfinite (s); }),
                          channel + ": finite");
            // The reference must reach a peak above 0.01, so an exact match cannot come from both
            // renders being silent.
            const auto peak = std::accumulate (e.begin(), e.end(), 0.0f,
                                               [] (float p, float s) { return std::max (p, std::abs (s)); });
            check.expect (peak > 0.01f, channel + ": the notes are heard, peak " + juce::String (peak));
            // Equality is exact, sample for sample, and a length difference also fails; the
            // message then gives the first index where the outputs part.
            const auto differs = std::mismatch (h.begin(), h.end(), e.begin(), e.end());
            check.expect (differs.first == h.end() && h.size() == e.size(),
                          channel + ": sounds like the same notes in blocks that fit; first differs at sample " +
                              juce::String ((int) (differs.first - h.begin())));
        }
    }
}
