#include "engine/SynthEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace morvane
{
namespace
{
    struct Stereo
    {
        std::vector<float> left, right;
    };

    // A chord, its release and a long silence with parameter changes in it, then a new note.
    // With forceFullChain the chain is kept from ever settling, so every sample runs through
    // every stage: the behaviour the settled chain must reproduce.
    Stereo renderTail (const std::function<void (ParameterSnapshot&)>& setup,
                       const std::function<void (ParameterSnapshot&)>& inSilence,
                       bool forceFullChain,
                       bool& settled)
    {
        auto engine = std::make_unique<SynthEngine>();
        setup (engine->params);
        engine->prepare (48000.0, 512);
        constexpr int seconds = 22;
        constexpr int total = 48000 * seconds;
        Stereo out{std::vector<float> (total), std::vector<float> (total)};
        for (int n : {40, 47, 52, 59})
            engine->noteOn (n, 0.8f);
        settled = false;
        // Uneven ranges, as a host splitting blocks at its events gives them.
        int start = 0;
        for (int k = 0; start < total; ++k)
        {
            if (start >= 48000 / 2 && start < 48000 / 2 + 512)
                engine->allNotesOff();
            if (start >= 48000 * 15 && start < 48000 * 15 + 512)
                inSilence (engine->params);
            if (start >= 48000 * 20 && start < 48000 * 20 + 512)
                engine->noteOn (64, 0.9f);
            if (forceFullChain)
                engine->quietRun = 0;
            const int length = std::min (total - start, 97 + (k * 131) % 512);
            engine->renderEngine (out.left.data() + start, out.right.data() + start, length, 120.0, -1.0);
            settled = settled || engine->chainSettled;
            start += length;
        }
        return out;
    }

    // Short tails, so the chain settles within the test's silence.
    void shortTails (ParameterSnapshot& p)
    {
        p.reverbSize = 0.0f;
        p.wrell = 0.0f;
        p.delayFeedback = 0.2f;
        p.release = 0.5f;
    }

    TEST (SilentChain, SettlesInTheSilenceAndRendersLikeTheFullChain)
    {
        struct Case
        {
            const char* name;
            std::function<void (ParameterSnapshot&)> setup;
            std::function<void (ParameterSnapshot&)> inSilence;
        };
        const Case cases[] = {
            {"defaults", shortTails, [] (ParameterSnapshot&) {}},
            // Everything that keeps moving in the silence: ring phase, gate, wobble walks, dropouts.
            {"moving stages",
             [] (ParameterSnapshot& p)
             {
                 shortTails (p);
                 p.ringMix = 0.6f;
                 p.gateDepth = 0.7f;
                 p.gateRate = 3;
                 p.wobble = 0.8f;
                 p.distDrive = 0.6f;
                 p.distType = 5;
                 p.morvane = 0.5f;
             },
             [] (ParameterSnapshot& p) { p.gateDepth = 0.0f; }},
            // A stage that makes sound from silence wakes the chain.
            {"tube comes on", shortTails,
             [] (ParameterSnapshot& p)
             {
                 p.distDrive = 0.8f;
                 p.distType = 0;
             }},
            {"crush comes on with a held state",
             [] (ParameterSnapshot& p)
             {
                 shortTails (p);
                 p.morvane = 0.0f;
             },
             [] (ParameterSnapshot& p) { p.morvane = 0.9f; }},
        };
        for (const auto& c : cases)
        {
            bool settled = false;
            bool fullSettled = true;
            const auto quick = renderTail (c.setup, c.inSilence, false, settled);
            const auto full = renderTail (c.setup, c.inSilence, true, fullSettled);
            EXPECT_TRUE (settled) << c.name;
            EXPECT_FALSE (fullSettled) << c.name;
            float worst = 0.0f;
            size_t at = 0;
            for (size_t i = 0; i < quick.left.size(); ++i)
            {
                const float d =
                    std::max (std::fabs (quick.left[i] - full.left[i]), std::fabs (quick.right[i] - full.right[i]));
                if (d > worst)
                {
                    worst = d;
                    at = i;
                }
            }
            EXPECT_LT (worst, 1.0e-7f) << c.name << ", sample " << at;
        }
    }

    TEST (SilentChain, StaysExactlySilentOnceSettled)
    {
        auto engine = std::make_unique<SynthEngine>();
        shortTails (engine->params);
        engine->prepare (48000.0, 512);
        engine->noteOn (45, 1.0f);
        std::vector<float> left (512), right (512);
        for (int b = 0; b < 48000 / 512; ++b)
            engine->renderEngine (left.data(), right.data(), 512, 120.0, -1.0);
        engine->allNotesOff();
        int settledAfter = -1;
        for (int b = 0; b < 30 * 48000 / 512; ++b)
        {
            engine->renderEngine (left.data(), right.data(), 512, 120.0, -1.0);
            if (engine->chainSettled)
            {
                if (settledAfter < 0)
                    settledAfter = b;
                for (size_t i = 0; i < 512; ++i)
                    ASSERT_TRUE (left[i] == 0.0f && right[i] == 0.0f) << "block " << b;
            }
        }
        // Released, the voice fades within its release; then the tails die within seconds.
        ASSERT_GE (settledAfter, 0);
        EXPECT_LT (settledAfter * 512 / 48000, 20);
    }
} // namespace
} // namespace morvane
