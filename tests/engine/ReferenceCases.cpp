#include "ReferenceCases.h"

#include "engine/SynthEngine.h"

#include <algorithm>
#include <memory>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace morvane::reference
{
namespace
{
    // The audio thread renders with denormals flushed; the references do the same.
    struct FlushDenormals
    {
#if defined(__SSE__) || defined(__x86_64__)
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
    engine->prepare (renderRate, renderBlock);
    const float rate = engine->params.sampleRate;
    engine->params = c.params;
    engine->params.sampleRate = rate;

    std::vector<float> left (static_cast<size_t> (c.length)), right (static_cast<size_t> (c.length));
    size_t next = 0;
    for (int blockStart = 0; blockStart < c.length; blockStart += renderBlock)
    {
        const int blockEnd = std::min (blockStart + renderBlock, c.length);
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
