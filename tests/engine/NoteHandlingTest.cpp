/*
 * Drives SynthEngine's note handling through noteOn, noteOff and raw MIDI bytes. It checks voice
 * allocation, stealing and retrigger, the sting zone, the four-slot sting rotation, and which
 * messages are acted on or ignored. The NoteHandling fixture prepares a new engine at 48 kHz in
 * SetUp, and tests that loop over cases call SetUp again so that each case starts fresh. Results
 * are read straight from engine fields such as voice ages, envelope stages, stingCounter and each
 * sting's generator state.
 */
#include "engine/SynthEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace morvane
{
namespace
{
    // The engine is large (delay lines aside, eight voices in place), so it lives on the heap.
    struct NoteHandling : ::testing::Test
    {
        std::unique_ptr<SynthEngine> engine;

        // A fresh, prepared engine.
        void SetUp() override
        {
            engine = std::make_unique<SynthEngine>();
            engine->prepare (48000.0, 512);
        }

        // Wraps three bytes into one MIDI message for handleMidiMessage.
        void send (uint8_t status, uint8_t a, uint8_t b)
        {
            const uint8_t bytes[3] = {status, a, b};
            engine->handleMidiMessage (bytes, 3);
        }

        // Index of the non-idle voice playing note, or -1; a releasing voice still counts as
        // playing it.
        int voiceOf (int note) const
        {
            for (int i = 0; i < SynthEngine::numVoices; ++i)
                if (!engine->voices[i].isIdle() && engine->voices[i].note == note)
                    return i;
            return -1;
        }

        int soundingVoices() const
        {
            int count = 0;
            for (const auto& voice : engine->voices)
                count += voice.isIdle() ? 0 : 1;
            return count;
        }

        int activeStings() const
        {
            int count = 0;
            for (const auto& sting : engine->stings)
                count += sting.active ? 1 : 0;
            return count;
        }
    };

    TEST_F (NoteHandling, EightNotesFillTheVoicesInOrder)
    {
        for (int i = 0; i < 8; ++i)
            engine->noteOn (60 + i, 0.5f);
        for (int i = 0; i < 8; ++i)
        {
            EXPECT_EQ (engine->voices[i].note, 60 + i) << "voice " << i;
            // Ages come from voiceAgeCounter, which starts at 0 and is raised before each note
            // takes it, so the first note gets age 1.
            EXPECT_EQ (engine->voices[i].age, static_cast<uint64_t> (i + 1)) << "voice " << i;
        }
        EXPECT_EQ (engine->voiceAgeCounter, 8u);
    }

    TEST_F (NoteHandling, FullVoicesStealTheOldestWhetherHeldOrReleasing)
    {
        for (int i = 0; i < 8; ++i)
            engine->noteOn (60 + i, 0.5f);
        // The youngest is releasing, the oldest still held: age alone decides.
        engine->noteOff (67);

        // With all eight voices taken, note 70 replaces voice 0, the oldest at age 1, even though
        // it is still held.
        engine->noteOn (70, 0.5f);
        EXPECT_EQ (voiceOf (70), 0);
        EXPECT_EQ (voiceOf (60), -1);
        engine->noteOn (71, 0.5f);
        EXPECT_EQ (voiceOf (71), 1);
        // Voice 7 is releasing but, at age 8, is younger than voice 1 at age 2, so release state
        // plays no part in stealing.
        EXPECT_EQ (voiceOf (67), 7) << "the releasing voice was younger and survives";
        EXPECT_EQ (engine->voices[0].age, 9u);
        EXPECT_EQ (engine->voices[1].age, 10u);
    }

    TEST_F (NoteHandling, EqualAgesStealTheLowestIndex)
    {
        for (int i = 0; i < 8; ++i)
            engine->noteOn (60 + i, 0.5f);
        for (auto& voice : engine->voices)
            voice.age = 5;
        // Voices 1 to 7 tie as oldest at age 5, while voice 0, at 6, is younger; the tie goes to
        // the lowest index, voice 1.
        engine->voices[0].age = 6;

        engine->noteOn (80, 0.5f);
        EXPECT_EQ (voiceOf (80), 1);
    }

    TEST_F (NoteHandling, TheSameNoteRestartsItsOwnVoiceAlsoWhileReleasing)
    {
        engine->noteOn (60, 0.5f);
        engine->noteOn (62, 0.5f);

        // A held note played again reuses its voice with a fresh age (3, after two earlier notes)
        // and the new velocity; no second voice is taken.
        engine->noteOn (60, 0.9f);
        EXPECT_EQ (voiceOf (60), 0);
        EXPECT_EQ (engine->voices[0].age, 3u);
        EXPECT_EQ (engine->voices[0].velocity, 0.9f);
        EXPECT_EQ (soundingVoices(), 2);

        engine->noteOff (60);
        ASSERT_EQ (engine->voices[0].ampEnv.stage, Envelope::stageRelease);
        // The same holds while releasing: the envelope goes back to attack in the same voice.
        engine->noteOn (60, 0.5f);
        EXPECT_EQ (voiceOf (60), 0);
        EXPECT_EQ (engine->voices[0].ampEnv.stage, Envelope::stageAttack);
        EXPECT_EQ (soundingVoices(), 2);
    }

    TEST_F (NoteHandling, StingZoneStartsAtC6WhileSwitchedOn)
    {
        struct Case
        {
            bool zone;
            int note;
            bool sting;
        };
        const Case cases[] = {
            {true, 83, false}, {true, 84, true}, {true, 127, true}, {false, 84, false}, {false, 127, false}};
        for (const auto& c : cases)
        {
            SetUp();
            engine->params.stingZone = c.zone;
            engine->noteOn (c.note, 0.7f);
            EXPECT_EQ (activeStings(), c.sting ? 1 : 0) << "note " << c.note << " zone " << c.zone;
            EXPECT_EQ (soundingVoices(), c.sting ? 0 : 1) << "note " << c.note << " zone " << c.zone;
        }
    }

    TEST_F (NoteHandling, StingsRotateThroughTheFourSlots)
    {
        const float velocities[5] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
        for (const float v : velocities)
            engine->noteOn (96, v);
        // The fifth replaced the first.
        EXPECT_EQ (engine->stings[0].velocity, 0.5f);
        // Slots 1 to 3 keep the second to fourth notes, and stingCounter has counted all five
        // triggers.
        EXPECT_EQ (engine->stings[1].velocity, 0.2f);
        EXPECT_EQ (engine->stings[2].velocity, 0.3f);
        EXPECT_EQ (engine->stings[3].velocity, 0.4f);
        EXPECT_EQ (engine->stingCounter, 5);
        // Note 96 is in the zone, so none of the five took a voice.
        EXPECT_EQ (soundingVoices(), 0);
    }

    TEST_F (NoteHandling, StingRotationSurvivesTheCounterWrap)
    {
        // The second sting comes after the counter passes its maximum and must land in slot 0,
        // leaving slot 1 unused.
        engine->stingCounter = std::numeric_limits<int32_t>::max(); // slot 3 of the rotation
        engine->noteOn (90, 0.25f);
        engine->noteOn (90, 0.75f);
        EXPECT_EQ (engine->stings[3].velocity, 0.25f);
        EXPECT_EQ (engine->stings[0].velocity, 0.75f);
        EXPECT_EQ (engine->stings[1].active, false);
    }

    // Everything the render reads must match, whichever slot played it.
    void expectSameSting (const StingSlot& a, const StingSlot& b)
    {
        // Velocity is left out of the comparison, since the two triggers compared below differ in
        // it.
        EXPECT_EQ (a.active, b.active);
        EXPECT_EQ (a.elapsed, b.elapsed);
        EXPECT_EQ (a.frequency, b.frequency);
        EXPECT_EQ (a.phase, b.phase);
        EXPECT_EQ (a.type, b.type);
        EXPECT_EQ (a.rng.state, b.rng.state);
        // memcmp compares bytes, so these arrays must be bit-identical, down to the sign of zero.
        EXPECT_EQ (0, std::memcmp (a.oscPhase, b.oscPhase, sizeof (a.oscPhase)));
        EXPECT_EQ (0, std::memcmp (a.partialPhase, b.partialPhase, sizeof (a.partialPhase)));
        EXPECT_EQ (0, std::memcmp (a.partialRatio, b.partialRatio, sizeof (a.partialRatio)));
        EXPECT_EQ (0, std::memcmp (a.partialDecay, b.partialDecay, sizeof (a.partialDecay)));
        EXPECT_EQ (0, std::memcmp (a.partialPan, b.partialPan, sizeof (a.partialPan)));
        for (int f = 0; f < 5; ++f)
        {
            EXPECT_EQ (a.filters[f].ic1eq, b.filters[f].ic1eq) << "filter " << f;
            EXPECT_EQ (a.filters[f].ic2eq, b.filters[f].ic2eq) << "filter " << f;
        }
        // The other three are retuned by the first rendered sample.
        for (int f : {0, 2})
        {
            EXPECT_EQ (a.filters[f].a1, b.filters[f].a1) << "filter " << f;
            EXPECT_EQ (a.filters[f].a2, b.filters[f].a2) << "filter " << f;
            EXPECT_EQ (a.filters[f].a3, b.filters[f].a3) << "filter " << f;
            EXPECT_EQ (a.filters[f].k, b.filters[f].k) << "filter " << f;
        }
    }

    TEST_F (NoteHandling, AStingDependsOnlyOnItsNoteTypeAndVelocity)
    {
        engine->params.stingType = 2;
        engine->noteOn (96, 1.0f);
        // Play slot 0 for a while so that its filters and phases move, then retrigger it.
        float l[256] = {};
        float r[256] = {};
        engine->stings[0].render (l, r, 256, 1.0f);
        // Notes 100 to 102 fill slots 1 to 3, so the next sting goes back to slot 0, which has
        // already rendered.
        engine->noteOn (100, 1.0f);
        engine->noteOn (101, 1.0f);
        engine->noteOn (102, 1.0f);
        engine->noteOn (96, 0.3f);

        const StingSlot& first = engine->stings[0];
        EXPECT_EQ (first.velocity, 0.3f);
        EXPECT_EQ (first.type, 2);
        EXPECT_EQ (first.elapsed, 0.0f);

        auto fresh = std::make_unique<SynthEngine>();
        fresh->prepare (48000.0, 512);
        fresh->params.stingType = 2;
        // Starting the counter at 2 puts the comparison sting in slot 2, so a match also shows
        // that the slot index plays no part.
        fresh->stingCounter = 2;
        fresh->noteOn (96, 1.0f);
        // The velocities differ (0.3 against 1.0), yet every field that expectSameSting compares
        // must agree.
        expectSameSting (first, fresh->stings[2]);

        // Another type of the same note is another sound.
        fresh->params.stingType = 1;
        fresh->noteOn (96, 1.0f);
        // The generator state after the trigger's draws differs, which shows that the type enters
        // the seed.
        EXPECT_NE (fresh->stings[3].rng.state, first.rng.state);
    }

    TEST_F (NoteHandling, StingTriggerWritesPitchTypeAndFilters)
    {
        struct Case
        {
            int note;
            int32_t stingType;
            int32_t type;
            float frequency;
        };
        const Case cases[] = {
            {93, 0, 0, 440.0f}, {105, 7, 3, 880.0f}, {84, -1, 0, 440.0f * std::pow (2.0f, -9.0f / 12.0f)}};
        for (const auto& c : cases)
        {
            SetUp();
            engine->params.stingType = c.stingType;
            engine->noteOn (c.note, 1.0f);
            const StingSlot& s = engine->stings[0];
            EXPECT_EQ (s.type, c.type) << "stingType " << c.stingType;
            EXPECT_NEAR (s.frequency, c.frequency, c.frequency * 1e-6f) << "note " << c.note;
            for (int i = 0; i < StingSlot::numPartials; ++i)
            {
                EXPECT_GE (s.partialDecay[i], 0.25f);
                // The first four partials allow decay values up to 3.05 and the rest up to 1.45;
                // each ratio is at least 1 + 0.9 i, so partial 3 is at least 3.7.
                EXPECT_LT (s.partialDecay[i], i < 4 ? 3.05f : 1.45f);
                EXPECT_GE (s.partialRatio[i], 1.0f + static_cast<float> (i) * 0.9f);
            }
            for (const auto& f : s.filters)
            {
                // A trigger clears every filter's state.
                EXPECT_EQ (f.ic1eq, 0.0f);
                EXPECT_EQ (f.ic2eq, 0.0f);
            }
            // Filters 0 and 2 get a fixed k at trigger time: 1/0.7 and 1.25.
            EXPECT_FLOAT_EQ (s.filters[0].k, 1.0f / 0.7f);
            EXPECT_FLOAT_EQ (s.filters[2].k, 1.25f);
        }

        // The seed: the note spread by the golden ratio, the type's own constant and a fixed mix,
        // followed by the trigger's draws: 5 oscillator phases, 10 partial phases, 4 for each partial.
        SetUp();
        engine->params.stingType = 1;
        engine->noteOn (100, 1.0f);
        Xorshift32 expected;
        // Note 100 enters the seed as 101, one above it.
        expected.seed ((101u * 0x9E3779B1u) ^ (101u * 0x9E3779B9u) ^ 0x5BD1E995u);
        const float firstDraw = expected.nextFloat();
        // The loop starts at 1 because firstDraw has already taken one draw; there are 55 draws in
        // all.
        for (int i = 1; i < 5 + 10 + 4 * 10; ++i)
            expected.next();
        EXPECT_EQ (engine->stings[0].rng.state, expected.state);
        // The first draw becomes the first oscillator phase.
        EXPECT_EQ (engine->stings[0].oscPhase[0], firstDraw);
    }

    TEST_F (NoteHandling, MidiMessagesOnAnyChannel)
    {
        // Channel 16 is handled like any other. Velocity 127 maps to 1.0 and 1 maps to 1/127, so
        // the byte is divided by 127.
        send (0x9F, 60, 127);
        ASSERT_EQ (voiceOf (60), 0);
        EXPECT_EQ (engine->voices[0].velocity, 1.0f);
        send (0x93, 61, 1);
        EXPECT_EQ (engine->voices[1].velocity, 1.0f / 127.0f);

        // Note-on with velocity 0 is a note-off.
        send (0x90, 60, 0);
        // Voice 0 enters release. 0x8A below is a note-off on channel 11 and releases voice 1,
        // although its velocity byte is 64.
        EXPECT_EQ (engine->voices[0].ampEnv.stage, Envelope::stageRelease);
        send (0x8A, 61, 64);
        EXPECT_EQ (engine->voices[1].ampEnv.stage, Envelope::stageRelease);

        // Ignored: sustain pedal, other controllers, pitch bend, aftertouch, program change, short messages.
        send (0x90, 62, 100);
        const auto before = engine->voices[2].ampEnv.stage;
        // Controller 64 is sustain and 121 resets all controllers; neither may change the held
        // voice.
        send (0xB0, 64, 127);
        send (0xB0, 121, 0);
        send (0xE0, 0, 64);
        send (0xA0, 62, 50);
        send (0xD0, 20, 0);
        const uint8_t programChange[2] = {0xC0, 5};
        engine->handleMidiMessage (programChange, 2);
        const uint8_t shortNoteOff[2] = {0x80, 62};
        engine->handleMidiMessage (shortNoteOff, 2);
        // A null pointer with length 0 is among the ignored inputs.
        engine->handleMidiMessage (nullptr, 0);
        EXPECT_EQ (engine->voices[2].ampEnv.stage, before);
        // Three note-ons took ages; neither the velocity-0 note-on nor any ignored message
        // advanced the counter.
        EXPECT_EQ (engine->voiceAgeCounter, 3u);

        // A note-off for a note nobody plays does nothing.
        send (0x80, 99, 0);
        EXPECT_EQ (engine->voices[2].ampEnv.stage, before);
    }

    TEST_F (NoteHandling, DataBytesWithTheHighBitSetAreIgnored)
    {
        send (0x90, 60, 100);
        ASSERT_EQ (voiceOf (60), 0);

        // Not MIDI: a velocity or note byte of 0x80 or above; masked, these would release or
        // play note 60.
        send (0x90, 60, 0x80);
        send (0x90, 0xBC, 100);
        send (0x80, 0xBC, 0);
        send (0x90, 0xBC, 0);
        send (0x90, 0xE0, 100); // 96, a sting, with the high bit
        send (0x80, 60, 0xC0);
        send (0xB0, 123, 0x80);
        send (0xB0, 0xFB, 0); // 123 with the high bit
        send (0xB0, 0xF8, 0); // 120 with the high bit
        // None of the above touched voice 0: it is still in attack at its first velocity.
        EXPECT_EQ (engine->voices[0].ampEnv.stage, Envelope::stageAttack);
        EXPECT_EQ (engine->voices[0].velocity, 100.0f / 127.0f);
        EXPECT_EQ (soundingVoices(), 1);
        EXPECT_EQ (activeStings(), 0);
        // The rejected bytes neither took nor retook a voice.
        EXPECT_EQ (engine->voiceAgeCounter, 1u);

        // Valid bytes at the edges still act.
        send (0x90, 83, 127);
        EXPECT_EQ (soundingVoices(), 2);
        send (0x90, 127, 1);
        EXPECT_EQ (activeStings(), 1);
        // A note-off velocity of 127 is a valid byte, and the message still releases.
        send (0x80, 60, 127);
        EXPECT_EQ (engine->voices[0].ampEnv.stage, Envelope::stageRelease);
    }

    TEST_F (NoteHandling, AllNotesOffAndAllSoundOffReleaseEveryVoiceButNoSting)
    {
        for (const uint8_t controller : {uint8_t{123}, uint8_t{120}})
        {
            SetUp();
            engine->noteOn (60, 0.5f);
            engine->noteOn (64, 0.5f);
            engine->noteOn (96, 0.5f); // sting
            // A voice whose amplitude has ended while its filter envelope still runs.
            engine->voices[5].filterEnv.stage = Envelope::stageDecay;

            // 0xB0 | 9 is a controller message on channel 10.
            send (static_cast<uint8_t> (0xB0 | 9), controller, 0);
            EXPECT_EQ (engine->voices[0].ampEnv.stage, Envelope::stageRelease) << int (controller);
            EXPECT_EQ (engine->voices[1].ampEnv.stage, Envelope::stageRelease);
            EXPECT_EQ (engine->voices[0].filterEnv.stage, Envelope::stageRelease);
            // Voice 5 had no amplitude envelope running and all notes off does not start one, yet
            // its filter envelope is still sent to release.
            EXPECT_EQ (engine->voices[5].ampEnv.stage, Envelope::stageIdle) << "nothing starts";
            EXPECT_EQ (engine->voices[5].filterEnv.stage, Envelope::stageRelease);
            // Voice 2 was never used, since the sting took no voice, so its envelopes stay idle.
            EXPECT_EQ (engine->voices[2].filterEnv.stage, Envelope::stageIdle);
            // Stings are left to ring.
            EXPECT_TRUE (engine->stings[0].active);
        }
    }

    TEST_F (NoteHandling, NoteOffReleasesOnlyItsNoteAndNeverASting)
    {
        engine->params.stingZone = false;
        engine->noteOn (90, 0.5f); // a voice, since the zone is off
        engine->noteOn (60, 0.5f);
        engine->params.stingZone = true;
        engine->noteOn (90, 0.5f); // now a sting

        // Note 90 now names both voice 0 and sting slot 0; only the voice is released, and voice 1
        // with note 60 is left alone.
        engine->noteOff (90);
        EXPECT_EQ (engine->voices[0].ampEnv.stage, Envelope::stageRelease);
        EXPECT_NE (engine->voices[1].ampEnv.stage, Envelope::stageRelease);
        EXPECT_TRUE (engine->stings[0].active);
    }
} // namespace
} // namespace morvane
