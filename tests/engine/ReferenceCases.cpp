#include "ReferenceCases.h"

#include "engine/SynthEngine.h"

#include <algorithm>
#include <cmath>
#include <memory>

#if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace morvane::reference
{
namespace
{
    // The audio thread renders with denormals flushed; the references do the same.
    struct FlushDenormals
    {
#if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64)
        unsigned int saved = _mm_getcsr();
        FlushDenormals() { _mm_setcsr (saved | 0x8040u); }
        ~FlushDenormals() { _mm_setcsr (saved); }
#endif
    };

    constexpr int voiceLength = 24000; // 0.5 s
    constexpr int stingLength = 57600; // 1.2 s: all seven stabs and the start of the tail
    constexpr int heldLength = 96000;  // 2 s: the random walks draw their first targets only after a segment
    constexpr int stride = 7;          // prime, so the kept samples walk through every block phase
    constexpr int heldStride = 13;

    // Every effect out of the way and every source silent; the voice's filter open and its
    // envelope short enough to attack, decay, hold and release within the render.
    ParameterSnapshot neutral()
    {
        ParameterSnapshot p;
        p.droneLevel = p.metalLevel = p.airLevel = 0.0f;
        p.cutoff = 6000.0f;
        p.attack = 0.005f;
        p.decay = 0.25f;
        p.sustain = 0.6f;
        p.release = 0.12f;
        p.wrell = 0.0f;
        p.morvane = 0.0f;
        p.wobble = 0.0f;
        p.delayMix = 0.0f;
        p.reverbMix = 0.0f;
        p.outputDb = 0.0f;
        return p;
    }

    // The three core sources together: the input of the effect cases.
    ParameterSnapshot core()
    {
        auto p = neutral();
        p.droneLevel = 0.8f;
        p.metalLevel = 0.3f;
        p.airLevel = 0.25f;
        return p;
    }

    template <typename Change>
    ParameterSnapshot with (ParameterSnapshot p, Change&& change)
    {
        change (p);
        return p;
    }

    // From 0 up to 1 and back once per period, starting offset periods in; plain arithmetic, so
    // every build moves the parameters alike.
    float triangle (double seconds, double period, double offset = 0.0)
    {
        const double x = seconds / period + offset;
        const double f = x - std::floor (x);
        return static_cast<float> (f < 0.5 ? 2.0 * f : 2.0 - 2.0 * f);
    }

    int at (double seconds, double rate) { return static_cast<int> (seconds * rate); }

    // A chord held for the whole render while one of its notes is struck again and another lifted
    // and played anew with a fourth note; the walks pass several segment ends under it.
    std::vector<MidiEvent> longChordSequence (double rate)
    {
        return {
            {0, 0x90, 48, 100},
            {at (0.7, rate) + 3, 0x90, 55, 80},
            {at (1.3, rate) + 7, 0x90, 63, 110},
            {at (4.0, rate) + 1, 0x90, 55, 60}, // struck again while it sounds
            {at (5.5, rate), 0x80, 63, 0},
            {at (6.2, rate) + 5, 0x90, 63, 90},
            {at (6.2, rate) + 5, 0x90, 70, 75},
            {at (8.0, rate) + 2, 0x80, 70, 0},
            {at (9.0, rate), 0x80, 55, 0},
        };
    }

    // A low note held under short notes, some of which ring on, some return to voices that still
    // sound; a sting half-way; then a cluster that needs more voices than are free and takes the
    // oldest.
    std::vector<MidiEvent> longRetriggerSequence (double rate)
    {
        std::vector<MidiEvent> events = {{0, 0x90, 41, 110}};
        const uint8_t notes[] = {60, 67, 72, 60, 75, 79, 67, 82, 60, 77, 70, 72};
        for (int i = 0; i < 12; ++i) // in time order: each short note ends before the next starts
        {
            const int on = at (0.4 + 0.55 * i, rate) + 11 * i;
            events.push_back ({on, 0x90, notes[i], static_cast<uint8_t> (50 + 6 * i)});
            if (i == 6)
                events.push_back ({on + at (0.2, rate), 0x90, 96, 100}); // a sting
            if (i % 2 == 0)                                              // the others ring on
                events.push_back ({on + at (0.35, rate), 0x80, notes[i], 0});
        }
        const uint8_t cluster[] = {50, 53, 57, 62};
        for (const uint8_t note : cluster)
            events.push_back ({at (7.2, rate) + 3, 0x90, note, 90});
        for (const uint8_t note : cluster)
            events.push_back ({at (8.2, rate), 0x80, note, 0});
        events.push_back ({at (8.5, rate), 0x80, 41, 0});
        return events;
    }

    // Every source's level and character, the filter and the effects moving at once.
    void moveEverything (ParameterSnapshot& p, double t)
    {
        p.droneLevel = 0.15f + 0.35f * triangle (t, 3.1);
        p.airLevel = 0.3f * triangle (t, 2.3, 0.25);
        p.airMotion = triangle (t, 4.7);
        p.symphonyLevel = 0.45f + 0.35f * triangle (t, 2.9, 0.5);
        p.symphonyTwist = 0.35f + 0.65f * triangle (t, 3.7, 0.3);
        p.organLevel = 0.05f + 0.3f * triangle (t, 3.3, 0.6);
        p.organDement = triangle (t, 2.1);
        p.chainLevel = 0.05f + 0.25f * triangle (t, 1.9, 0.1);
        p.chainRattle = triangle (t, 1.7, 0.4);
        p.bellLevel = 0.1f + 0.2f * triangle (t, 4.3);
        p.bellSinister = triangle (t, 5.3, 0.2);
        p.cutoff = 700.0f + 5800.0f * triangle (t, 2.7, 0.4);
        p.resonance = 0.15f + 0.55f * triangle (t, 3.4);
        p.wrell = 0.7f * triangle (t, 7.3, 0.1); // the voices' walks speed up with it
        p.ringMix = 0.35f * triangle (t, 4.1, 0.5);
        p.ringFreq = 60.0f + 300.0f * triangle (t, 6.7);
        p.wobble = 0.6f * triangle (t, 5.9, 0.7);
        p.delayMix = 0.35f * triangle (t, 3.9);
        p.reverbMix = 0.15f + 0.35f * triangle (t, 6.1, 0.3);
        p.reverbSize = 0.3f + 0.6f * triangle (t, 8.3);
    }

    // The other sources, the voice's envelope and the effects that the first case leaves still.
    void moveTheRest (ParameterSnapshot& p, double t)
    {
        p.droneLevel = 0.1f + 0.3f * triangle (t, 2.6);
        p.droneFold = triangle (t, 3.3);
        p.metalLevel = 0.25f * triangle (t, 2.2, 0.5);
        p.pianoLevel = 0.1f + 0.4f * triangle (t, 3.7, 0.2);
        p.pianoBreak = triangle (t, 2.9);
        p.ghostLevel = 0.3f * triangle (t, 4.4, 0.6);
        p.whisperLevel = 0.05f + 0.3f * triangle (t, 3.1, 0.3);
        p.whisperDemon = triangle (t, 2.4, 0.8);
        p.heartLevel = 0.2f * triangle (t, 5.1);
        p.heartPanic = triangle (t, 3.6);
        p.symphonyLevel = 0.3f + 0.5f * triangle (t, 4.2, 0.1);
        p.symphonyTwist = 0.3f + 0.7f * triangle (t, 3.2, 0.6);
        p.cutoff = 1200.0f + 6000.0f * triangle (t, 1.9);
        p.envAmount = triangle (t, 4.9);
        p.wrell = 0.2f + 0.6f * triangle (t, 6.3);
        p.morvane = 0.4f * triangle (t, 5.7, 0.5);
        p.distDrive = 0.7f * triangle (t, 3.5, 0.2);
        p.distMix = 0.4f + 0.6f * triangle (t, 4.6);
        p.gateDepth = 0.8f * triangle (t, 6.9, 0.4);
        p.delayMix = 0.2f + 0.3f * triangle (t, 2.8);
        p.delayFeedback = 0.2f + 0.6f * triangle (t, 5.2);
        p.reverbMix = 0.3f * triangle (t, 3.8, 0.5);
        p.outputDb = -12.0f + 9.0f * triangle (t, 4.0);
    }

    std::vector<EngineCase> buildCases()
    {
        std::vector<EngineCase> cases;
        const auto voice = [&cases] (const char* name, const ParameterSnapshot& p) {
            cases.push_back ({name, p, &voiceSequence(), voiceLength, stride});
        };

        // Each source alone.
        voice ("source_drone", with (neutral(), [] (auto& p) { p.droneLevel = 0.8f; }));
        voice ("source_metal", with (neutral(), [] (auto& p) { p.metalLevel = 0.8f; }));
        voice ("source_air", with (neutral(), [] (auto& p) { p.airLevel = 0.8f; }));
        voice ("source_piano", with (neutral(), [] (auto& p) { p.pianoLevel = 0.8f; }));
        voice ("source_ghost", with (neutral(), [] (auto& p) { p.ghostLevel = 0.8f; }));
        voice ("source_whisper", with (neutral(), [] (auto& p) { p.whisperLevel = 0.8f; }));
        voice ("source_bells", with (neutral(), [] (auto& p) { p.bellLevel = 0.8f; }));
        voice ("source_chains", with (neutral(), [] (auto& p) { p.chainLevel = 0.8f; }));
        voice ("source_strings", with (neutral(), [] (auto& p) { p.symphonyLevel = 0.8f; }));
        voice ("source_organ", with (neutral(), [] (auto& p) { p.organLevel = 0.8f; }));
        voice ("source_heart", with (neutral(), [] (auto& p) { p.heartLevel = 0.8f; }));

        // Each sting type; they pass the chain's delay, reverb and output stages only.
        const char* const stingNames[] = {"sting_slam", "sting_shriek_stabs", "sting_sub_boom", "sting_metal_crash"};
        for (int type = 0; type < 4; ++type)
        {
            auto p = neutral();
            p.stingType = type;
            p.stingLevel = 0.3f; // clear of the output clipper, so every change shows
            cases.push_back ({stingNames[type], p, &stingSequence(), stingLength, stride});
        }

        // Each distortion character on the core sources.
        const char* const distortionNames[] = {"distortion_tube",     "distortion_tape",
                                               "distortion_fuzz",     "distortion_wavefold",
                                               "distortion_bitcrush", "distortion_blown_speaker"};
        for (int type = 0; type < 6; ++type)
            voice (distortionNames[type], with (core(),
                                                [type] (auto& p)
                                                {
                                                    p.distDrive = 0.6f;
                                                    p.distTone = 0.55f;
                                                    p.distMix = 0.85f;
                                                    p.distType = type;
                                                }));

        // Each master effect alone on the core sources, then the core sources with none.
        voice ("master_none", core());
        voice ("master_ring", with (core(),
                                    [] (auto& p)
                                    {
                                        p.ringMix = 0.7f;
                                        p.ringFreq = 150.0f;
                                    }));
        voice ("master_crush", with (core(), [] (auto& p) { p.morvane = 0.6f; }));
        voice ("master_gate", with (core(),
                                    [] (auto& p)
                                    {
                                        p.gateDepth = 0.9f;
                                        p.gateRate = 2; // "1/32": eight steps in the render
                                    }));
        const auto held = [&cases] (const char* name, const ParameterSnapshot& p) {
            cases.push_back ({name, p, &heldSequence(), heldLength, heldStride});
        };
        held ("master_wobble", with (core(), [] (auto& p) { p.wobble = 0.7f; }));
        voice ("master_delay", with (core(),
                                     [] (auto& p)
                                     {
                                         p.delayMix = 0.5f;
                                         p.delayFeedback = 0.6f;
                                         p.delayTime = 3; // "1/16": echoes at 6000, 12000, 18000 samples
                                     }));
        voice ("master_reverb", with (core(),
                                      [] (auto& p)
                                      {
                                          p.reverbMix = 0.6f;
                                          p.reverbSize = 0.5f;
                                      }));
        voice ("master_output_gain", with (core(), [] (auto& p) { p.outputDb = -9.0f; }));
        // The macro that bends the voices, ring, wobble and reverb at once.
        held ("master_wrell_macro", with (core(),
                                          [] (auto& p)
                                          {
                                              p.wrell = 0.6f;
                                              p.reverbMix = 0.3f;
                                          }));

        // Long holds under moving parameters: several segment ends of every drift walk, at rates
        // and in host blocks that do not line up with the voices' blocks of 16.
        // Every keep-th frame is stored (about 50 kB a case); a changed pitch or phase moves all
        // frames after it.
        const auto longHold = [&cases] (const char* name, const std::vector<MidiEvent>& events, double seconds,
                                        double rate, int block, int keep, void (*automate) (ParameterSnapshot&, double),
                                        ParameterSnapshot p)
        {
            p.attack = 0.04f;
            p.decay = 0.6f;
            p.sustain = 0.7f;
            p.release = 0.5f;
            cases.push_back ({name, p, &events, at (seconds, rate), keep, rate, block, automate, longTolerance});
        };
        static const std::vector<MidiEvent> chord48 = longChordSequence (48000.0);
        longHold ("long_chord_moving_48k", chord48, 9.5, 48000.0, 480, 61, moveEverything, neutral());
        static const std::vector<MidiEvent> chord96 = longChordSequence (96000.0);
        longHold ("long_chord_moving_96k", chord96, 8.0, 96000.0, 37, 131, moveEverything, neutral());
        static const std::vector<MidiEvent> retrigger44 = longRetriggerSequence (44100.0);
        longHold ("long_retrigger_moving_44k", retrigger44, 9.0, 44100.0, 100, 59, moveTheRest,
                  with (neutral(),
                        [] (auto& p)
                        {
                            p.stingLevel = 0.3f;
                            p.distType = 1; // tape
                        }));
        return cases;
    }
} // namespace

const std::vector<MidiEvent>& voiceSequence()
{
    static const std::vector<MidiEvent> events = {
        {0, 0x90, 48, 100},    {2500, 0x90, 55, 70},  {7001, 0x91, 63, 127}, {12000, 0x80, 48, 0},
        {14500, 0x90, 36, 90}, {17000, 0x80, 55, 64}, {17000, 0x90, 63, 0},  {21000, 0x80, 36, 0},
    };
    return events;
}

const std::vector<MidiEvent>& heldSequence()
{
    static const std::vector<MidiEvent> events = {{0, 0x90, 48, 100}, {3001, 0x90, 60, 80}, {90000, 0x80, 48, 0}};
    return events;
}

const std::vector<MidiEvent>& stingSequence()
{
    static const std::vector<MidiEvent> events = {{0, 0x90, 96, 127}, {24000, 0x90, 89, 60}};
    return events;
}

const std::vector<EngineCase>& engineCases()
{
    static const std::vector<EngineCase> cases = buildCases();
    return cases;
}

Render renderEngineCase (const EngineCase& c)
{
    FlushDenormals flush;
    auto engine = std::make_unique<SynthEngine>();
    engine->prepare (c.rate, c.block);
    const float rate = engine->params.sampleRate;
    engine->params = c.params;
    engine->params.sampleRate = rate;

    std::vector<float> left (static_cast<size_t> (c.length)), right (static_cast<size_t> (c.length));
    size_t next = 0;
    for (int blockStart = 0; blockStart < c.length; blockStart += c.block)
    {
        if (c.automate != nullptr)
        {
            engine->params = c.params;
            c.automate (engine->params, blockStart / c.rate);
            engine->params.sampleRate = rate;
        }
        const int blockEnd = std::min (blockStart + c.block, c.length);
        int rendered = blockStart;
        const auto renderTo = [&] (int position)
        {
            if (position > rendered)
                engine->renderEngine (left.data() + rendered, right.data() + rendered, position - rendered, 120.0,
                                      -1.0);
            rendered = std::max (rendered, position);
        };
        for (; next < c.events->size() && (*c.events)[next].at < blockEnd; ++next)
        {
            const auto& e = (*c.events)[next];
            renderTo (e.at);
            const uint8_t bytes[3] = {e.status, e.data1, e.data2};
            engine->handleMidiMessage (bytes, 3);
        }
        renderTo (blockEnd);
    }
    return decimate (left, right, c.stride);
}

std::string engineReferencePath (const std::string& directory, const EngineCase& c)
{
    return directory + "/" + c.name + ".f32";
}
} // namespace morvane::reference
