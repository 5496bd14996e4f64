#include "engine/SynthEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace morvane
{
namespace
{
    // A held chord whose drone level is `before` for the first half second and 0.8 after.
    std::vector<float> chordWithDroneRaised (float before)
    {
        auto engine = std::make_unique<SynthEngine>();
        engine->params.droneLevel = before;
        engine->prepare (48000.0, 512);
        for (int n : {36, 43, 50, 57})
            engine->noteOn (n, 0.8f);
        constexpr int total = 48128; // a whole number of ranges
        std::vector<float> left (total), right (total);
        for (int start = 0; start < total; start += 256)
        {
            if (start == 24064)
                engine->params.droneLevel = 0.8f;
            engine->renderEngine (left.data() + start, right.data() + start, 256, 120.0, -1.0);
        }
        left.insert (left.end(), right.begin(), right.end());
        return left;
    }

    // Unheard at level 0, the drone is not computed; raised while the notes sound it comes in
    // exactly where a drone computed all along (at a level too small to hear) would be: no jump
    // in its phases, no click.
    TEST (SilentParts, DroneRaisedMidNoteComesInWhereItWouldHaveBeen)
    {
        const auto skipped = chordWithDroneRaised (0.0f);
        const auto computed = chordWithDroneRaised (1.0e-30f);
        float worst = 0.0f;
        for (size_t i = 0; i < skipped.size(); ++i)
            worst = std::max (worst, std::fabs (skipped[i] - computed[i]));
        EXPECT_LT (worst, 1.0e-7f);

        // And it does come in: the raised drone is clearly heard.
        const auto silent = []()
        {
            auto engine = std::make_unique<SynthEngine>();
            engine->params.droneLevel = 0.0f;
            engine->prepare (48000.0, 512);
            for (int n : {36, 43, 50, 57})
                engine->noteOn (n, 0.8f);
            std::vector<float> left (48128), right (48128);
            for (int start = 0; start < 48128; start += 256)
                engine->renderEngine (left.data() + start, right.data() + start, 256, 120.0, -1.0);
            left.insert (left.end(), right.begin(), right.end());
            return left;
        }();
        float difference = 0.0f;
        for (size_t i = 0; i < skipped.size(); ++i)
            difference = std::max (difference, std::fabs (skipped[i] - silent[i]));
        EXPECT_GT (difference, 0.01f);
    }
} // namespace
} // namespace morvane
