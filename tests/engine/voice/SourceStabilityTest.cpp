#include "engine/SourceTable.h"

#include <gtest/gtest.h>

#include <string>

using namespace morvane;
using namespace morvane::sourcetest;

TEST (SoundSources, EveryHeldNoteStaysFiniteAndBoundedForThirtySeconds)
{
    NoDenormals noDenormals;
    for (const auto source : allSources)
        for (int note : {0, 60, 127})
            for (float a : {0.0f, 1.0f})
                for (float b : {0.0f, 1.0f})
                {
                    if (note != 60 && a != b) // every corner of the controls on the middle key only
                        continue;
                    auto held = startSource (source, 48000.0f, note, a, b);
                    const auto out = drive (30 * 48000, held.update, held.render);
                    SCOPED_TRACE (std::string (sourceName (source)) + " note " + std::to_string (note) + " a " +
                                  std::to_string (a) + " b " + std::to_string (b));
                    EXPECT_TRUE (allFinite (out.left) && allFinite (out.right));
                    // The loudest corners (the top piano key's thump, the lowest rusty chains) reach a
                    // few tens; an unstable loop would run far past that, or to infinity.
                    const float loudest = std::max (peak (out.left), peak (out.right));
                    EXPECT_LT (loudest, 100.0f);
                    // And nothing builds up while the note is held.
                    const size_t twentySeconds = 20 * 48000;
                    auto peakFrom = [&] (size_t from, size_t to)
                    {
                        float m = 0.0f;
                        for (size_t i = from; i < to; ++i)
                            m = std::max ({m, std::abs (out.left[i]), std::abs (out.right[i])});
                        return m;
                    };
                    EXPECT_LE (peakFrom (twentySeconds, out.left.size()), 1.5f * peakFrom (0, twentySeconds) + 1e-6f);
                }
}
