/*
 * Drives the plugin processor block by block, the way a host does, and checks the audio callback's
 * contract. A note starts on its own sample; events at one position apply in buffer order, and
 * events past the block's end apply at its end. It also covers mono and extra channels, blocks
 * longer than prepared, tempo and position from the play head, the on-screen keyboard, parameter
 * changes at block boundaries, and preparing again or at an unusable rate. Most tests feed two
 * processors that differ in a single respect and require identical samples, so any difference
 * comes from that respect alone.
 */
#include "engine/SynthEngine.h"
#include "processor/MorvaneProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// Takes the value in the parameter's own units and converts it to 0..1 before setting it. An
// unknown id fails the test and returns before the pointer is used.
void setPlain (MorvaneProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// A quick attack so a note is heard from its first samples.
std::unique_ptr<MorvaneProcessor> preparedProcessor (int preparedBlock = blockSize)
{
    auto processor = std::make_unique<MorvaneProcessor>();
    setPlain (*processor, "attack", 0.001f);
    processor->prepareToPlay (rate, preparedBlock);
    return processor;
}

juce::MidiBuffer noteAt (int position, int note = 60, juce::uint8 velocity = 100)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, note, velocity), position);
    return midi;
}

juce::AudioBuffer<float>
process (MorvaneProcessor& processor, juce::MidiBuffer midi, int numSamples = blockSize, int channels = 2)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);
    // The buffer starts at 0.25 rather than zero, so any test expecting silence also checks that
    // the processor overwrote its input.
    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.25f, numSamples);
    processor.processBlock (buffer, midi);
    return buffer;
}

// Exact equality over samples [from, to) of one channel.
bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel, int from, int to)
{
    for (int i = from; i < to; ++i)
        if (a.getSample (channel, i) != b.getSample (channel, i))
            return false;
    return true;
}

bool sameBlock (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    return a.getNumSamples() == b.getNumSamples() && sameSamples (a, b, 0, 0, a.getNumSamples()) &&
           sameSamples (a, b, 1, 0, a.getNumSamples());
}

float peak (const juce::AudioBuffer<float>& buffer, int channel, int from, int to)
{
    // An empty range reads as 0 instead of asking the buffer for a magnitude over zero samples.
    return to > from ? buffer.getMagnitude (channel, from, to - from) : 0.0f;
}

// Returns whatever position the test stored, unchanged on every call, so the host never moves on;
// an empty position stands for a head that reports nothing.
class FakePlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> position;
    juce::Optional<PositionInfo> getPosition() const override { return position; }
};

TEST (AudioCallback, ANoteStartsOnItsOwnSample)
{
    auto withNote = preparedProcessor();
    auto without = preparedProcessor();
    const auto a = process (*withNote, noteAt (100));
    const auto b = process (*without, {});

    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_TRUE (sameSamples (a, b, ch, 0, 100)) << "channel " << ch << " before the note";
        EXPECT_GT (peak (a, ch, 100, blockSize), 0.0f) << "channel " << ch << " after the note";
    }
    EXPECT_EQ (peak (b, 0, 0, blockSize), 0.0f) << "nothing plays without notes";

    // The note's range renders as a block of its own that starts with the note would.
    auto split = preparedProcessor();
    // 100 silent samples, then 412 that start with the note at 0. These must match samples 100 to
    // 511 of the single block bit for bit, and the first 100 must match its start.
    const auto first = process (*split, {}, 100);
    const auto second = process (*split, noteAt (0), blockSize - 100);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize - 100; ++i)
            ASSERT_EQ (a.getSample (ch, 100 + i), second.getSample (ch, i)) << "channel " << ch << " sample " << i;
    EXPECT_TRUE (sameSamples (a, first, 0, 0, 100));
}

TEST (AudioCallback, TwoEventsAtOnePositionApplyInBufferOrder)
{
    // Off then on at one sample leaves the note playing; on then off releases it, and a
    // release from level 0 ends at once.
    for (const bool offFirst : {true, false})
    {
        auto processor = preparedProcessor();
        // The first note is expected on voice 0, and the test reads the second note's state from
        // voice 1.
        process (*processor, noteAt (0));
        juce::MidiBuffer midi;
        const auto on = juce::MidiMessage::noteOn (1, 64, juce::uint8 (100));
        const auto off = juce::MidiMessage::noteOff (1, 64);
        // Both events fall on sample 200, so only their order in the buffer decides the result.
        midi.addEvent (offFirst ? off : on, 200);
        midi.addEvent (offFirst ? on : off, 200);
        process (*processor, midi);
        const auto& voice = processor->inspect().engine.voices[1];
        EXPECT_EQ (voice.note, 64);
        EXPECT_EQ (voice.age, 2u);
        EXPECT_EQ (voice.isIdle(), !offFirst) << (offFirst ? "off, on" : "on, off");
    }
}

TEST (AudioCallback, EventsBeyondTheBlockApplyAtItsEnd)
{
    auto late = preparedProcessor();
    auto nextBlock = preparedProcessor();

    // A note at 600 lies past the 512-sample block. This block renders as if the note were absent,
    // and the next block matches one where the note arrives at its sample 0.
    const auto lateFirst = process (*late, noteAt (600));
    const auto nextFirst = process (*nextBlock, {});
    EXPECT_TRUE (sameBlock (lateFirst, nextFirst)) << "the whole block renders before the late note";

    const auto lateSecond = process (*late, {});
    const auto nextSecond = process (*nextBlock, noteAt (0));
    EXPECT_TRUE (sameBlock (lateSecond, nextSecond)) << "the late note is heard from the next block on";
    EXPECT_GT (peak (lateSecond, 0, 0, blockSize), 0.0f);
}

TEST (AudioCallback, AnEmptyBlockAppliesItsEventsAndWritesNothing)
{
    auto empty = preparedProcessor();
    auto direct = preparedProcessor();

    // A zero-length buffer still applies its MIDI and leaves the beat position at 0; the next
    // block then matches one whose note came at sample 0.
    juce::AudioBuffer<float> none (2, 0);
    auto midi = noteAt (0);
    empty->processBlock (none, midi);
    EXPECT_EQ (empty->inspect().engine.voices[0].note, 60);
    EXPECT_EQ (empty->inspect().engine.beatPosition, 0.0);

    EXPECT_TRUE (sameBlock (process (*empty, {}), process (*direct, noteAt (0))));
}

TEST (AudioCallback, MonoCarriesTheAverageAndExtraChannelsAreZero)
{
    auto stereo = preparedProcessor();
    auto mono = preparedProcessor();
    auto quad = preparedProcessor();

    for (int block = 0; block < 4; ++block)
    {
        // The note comes only in the first of four blocks, so the later blocks check the sound
        // carried across block boundaries.
        const auto midi = block == 0 ? noteAt (37, 48) : juce::MidiBuffer();
        const auto s = process (*stereo, midi);
        const auto m = process (*mono, midi, blockSize, 1);
        const auto q = process (*quad, midi, blockSize, 4);
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (m.getSample (0, i), (s.getSample (0, i) + s.getSample (1, i)) * 0.5f) << "sample " << i;
        EXPECT_TRUE (sameSamples (q, s, 0, 0, blockSize));
        EXPECT_TRUE (sameSamples (q, s, 1, 0, blockSize));
        // Channels past the second must be silent even though the buffer started at 0.25.
        EXPECT_EQ (peak (q, 2, 0, blockSize), 0.0f);
        EXPECT_EQ (peak (q, 3, 0, blockSize), 0.0f);
    }
    EXPECT_GT (peak (process (*mono, {}, blockSize, 1), 0, 0, blockSize), 0.0f);
}

TEST (AudioCallback, BlocksLongerThanPreparedStillRender)
{
    // Prepared for 64 and for 4096 samples, both processors get 3000-sample blocks with two notes;
    // stereo and mono output must not depend on the prepared size.
    auto small = preparedProcessor (64);
    auto large = preparedProcessor (4096);
    juce::MidiBuffer midi = noteAt (10, 50);
    midi.addEvent (juce::MidiMessage::noteOn (1, 100, juce::uint8 (127)), 20);
    for (const int channels : {2, 1})
    {
        const auto a = process (*small, midi, 3000, channels);
        const auto b = process (*large, midi, 3000, channels);
        for (int ch = 0; ch < channels; ++ch)
            EXPECT_TRUE (sameSamples (a, b, ch, 0, 3000)) << channels << " channels";
        EXPECT_GT (peak (a, 0, 0, 3000), 0.01f);
    }
}

TEST (AudioCallback, TempoAndPositionFromThePlayHead)
{
    struct Case
    {
        const char* what;
        std::optional<double> bpm;
        std::optional<double> ppq;
        bool playing;
        bool hasPlayHead;
        double expectedBeat; // the engine's position after two blocks, the first with a note at 480
    };
    // The fake host does not move on, so a host position is the same for both blocks.
    const double perSample90 = 90.0 / 60.0 / rate;
    const double perSample120 = 120.0 / 60.0 / rate;
    // At 90 bpm one sample is 90/60/48000 = 3.125e-5 beats, so a playing host at ppq 16 ends at 16
    // + 512 × 3.125e-5 = 16.016. A finite host position is taken only while playing. In every
    // other case the count runs from 0 over both blocks, at 120 bpm when no tempo is given.
    const Case cases[] = {
        {"playing", 90.0, 16.0, true, true, 16.0 + 512 * perSample90},
        {"stopped", 90.0, 16.0, false, true, 1024 * perSample90},
        {"no tempo", std::nullopt, 16.0, true, true, 16.0 + 512 * perSample120},
        {"playing without a position", 90.0, std::nullopt, true, true, 1024 * perSample90},
        {"no play head", std::nullopt, std::nullopt, false, false, 1024 * perSample120},
        {"position 0 counts", 120.0, 0.0, true, true, 512 * perSample120},
        {"a position that is not finite is none", 120.0, std::numeric_limits<double>::infinity(), true, true,
         1024 * perSample120},
    };
    for (const auto& c : cases)
    {
        auto processor = preparedProcessor();
        FakePlayHead head;
        if (c.hasPlayHead)
        {
            juce::AudioPlayHead::PositionInfo info;
            if (c.bpm)
                info.setBpm (*c.bpm);
            if (c.ppq)
                info.setPpqPosition (*c.ppq);
            info.setIsPlaying (c.playing);
            head.position = info;
            processor->setPlayHead (&head);
        }
        process (*processor, noteAt (480));
        process (*processor, {});
        EXPECT_NEAR (processor->inspect().engine.beatPosition, c.expectedBeat, 1e-9) << c.what;
        // Detach before head goes out of scope at the end of the iteration.
        processor->setPlayHead (nullptr);
    }

    // A play head that gives no position at all.
    auto processor = preparedProcessor();
    // A head that returns no position behaves like no head: counting from 0 at 120 bpm.
    FakePlayHead silentHead;
    processor->setPlayHead (&silentHead);
    process (*processor, {});
    process (*processor, {});
    EXPECT_NEAR (processor->inspect().engine.beatPosition, 1024 * perSample120, 1e-9);
    processor->setPlayHead (nullptr);
}

TEST (AudioCallback, TheOnScreenKeyboardPlaysAndLearnsIncomingNotes)
{
    auto processor = preparedProcessor();
    // A key held on the keyboard state and an incoming MIDI note must both sound, and the MIDI
    // note must also show as on in the keyboard state.
    processor->keyboardState.noteOn (1, 62, 0.8f);
    const auto out = process (*processor, noteAt (5, 67));
    EXPECT_GT (peak (out, 0, 0, blockSize), 0.0f);

    bool plays62 = false;
    bool plays67 = false;
    for (const auto& voice : processor->inspect().engine.voices)
    {
        plays62 = plays62 || (!voice.isIdle() && voice.note == 62);
        plays67 = plays67 || (!voice.isIdle() && voice.note == 67);
    }
    EXPECT_TRUE (plays62);
    EXPECT_TRUE (plays67);
    EXPECT_TRUE (processor->keyboardState.isNoteOn (1, 67));
}

TEST (AudioCallback, ParameterChangesApplyAtTheNextBlock)
{
    auto processor = preparedProcessor();
    process (*processor, noteAt (0));
    // The processor's parameter changes at once, but the engine's copy only changes with the next
    // processBlock. Note 96 then starts no sting, because the whole block saw the zone off.
    setPlain (*processor, "stingZone", 0.0f);
    EXPECT_TRUE (processor->inspect().engine.params.stingZone);
    process (*processor, noteAt (0, 96));
    EXPECT_FALSE (processor->inspect().engine.params.stingZone);
    EXPECT_FALSE (processor->inspect().engine.stings[0].active) << "the zone was off for the whole block";
}

TEST (AudioCallback, WithoutPrepareTheOutputIsSilent)
{
    // Never prepared: processBlock must still run and write silence over the 0.25 input.
    MorvaneProcessor processor;
    auto out = process (processor, noteAt (3));
    EXPECT_EQ (peak (out, 0, 0, blockSize), 0.0f);
    EXPECT_EQ (peak (out, 1, 0, blockSize), 0.0f);
}

// Blocks of notes, a sting and parameter moves enough to leave the effects ringing.
std::vector<juce::AudioBuffer<float>> playBlocks (MorvaneProcessor& processor, int blocks)
{
    std::vector<juce::AudioBuffer<float>> out;
    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;
        // Notes come every 7th block at offsets 0 to 68, note 86 at blocks 3, 14, 25 and so on,
        // and all notes off at blocks 12, 25, 38 and so on.
        if (b % 7 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 40 + b % 24, juce::uint8 (110)), 17 * (b % 5));
        if (b % 11 == 3)
            midi.addEvent (juce::MidiMessage::noteOn (1, 86, juce::uint8 (127)), 100);
        if (b % 13 == 12)
            midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
        out.push_back (process (processor, midi));
    }
    return out;
}

// Raised drive, delay mix and two source levels. Every processor built here starts alike, so two
// of them fed the same blocks can be compared.
std::unique_ptr<MorvaneProcessor> loudProcessor()
{
    auto processor = preparedProcessor();
    setPlain (*processor, "distDrive", 0.6f);
    setPlain (*processor, "delayMix", 0.5f);
    setPlain (*processor, "ghostLevel", 0.7f);
    setPlain (*processor, "bellLevel", 0.7f);
    return processor;
}

bool sameBlocks (const std::vector<juce::AudioBuffer<float>>& a, const std::vector<juce::AudioBuffer<float>>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!sameBlock (a[i], b[i]))
            return false;
    return true;
}

TEST (AudioCallback, APrepareWhileSoundingPlaysOnLikeAFreshProcessor)
{
    auto fresh = loudProcessor();
    const auto reference = playBlocks (*fresh, 60);
    ASSERT_GT (peak (reference[10], 0, 0, blockSize), 0.01f);

    auto processor = loudProcessor();
    playBlocks (*processor, 70);
    processor->keyboardState.noteOn (1, 50, 0.9f); // a key still held on the on-screen keyboard
    // prepareToPlay must clear everything left by 70 blocks: the next 60 blocks must equal a fresh
    // processor's first 60, so the key still held on the keyboard must not sound either.
    processor->prepareToPlay (rate, blockSize);
    EXPECT_TRUE (sameBlocks (playBlocks (*processor, 60), reference));
}

TEST (AudioCallback, UnusableRatesGiveSilenceUntilAUsablePrepare)
{
    auto fresh = loudProcessor();
    const auto reference = playBlocks (*fresh, 30);

    // Zero, negative, NaN and infinite rates must each give 30 blocks of exact silence, and a
    // later prepare at 48 kHz must then play like a fresh processor.
    for (const double unusable :
         {0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    {
        SCOPED_TRACE (unusable);
        auto processor = loudProcessor();
        playBlocks (*processor, 20);
        processor->prepareToPlay (unusable, blockSize);
        for (const auto& block : playBlocks (*processor, 30))
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_EQ (block.getSample (ch, i), 0.0f) << "channel " << ch << " sample " << i;

        processor->prepareToPlay (rate, blockSize);
        EXPECT_TRUE (sameBlocks (playBlocks (*processor, 30), reference));
    }
}
} // namespace
