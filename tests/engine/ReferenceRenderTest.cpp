#include "ReferenceCases.h"

#include <gtest/gtest.h>

// Each case rendered now against its render stored in engine/reference (written by
// tools/reference_renders when the sound is meant to change).
namespace morvane::reference
{
namespace
{
    struct ReferenceRender : ::testing::TestWithParam<size_t>
    {
    };

    TEST_P (ReferenceRender, MatchesTheStoredRender)
    {
        const auto& c = engineCases()[GetParam()];
        Render stored;
        std::string error;
        ASSERT_TRUE (readRender (engineReferencePath (MORVANE_ENGINE_REFERENCE_DIR, c), stored, error)) << error;
        const auto difference = compare (c.name, stored, renderEngineCase (c), c.tolerance);
        EXPECT_TRUE (difference.empty()) << difference;
    }

    INSTANTIATE_TEST_SUITE_P (Engine,
                              ReferenceRender,
                              ::testing::Range (size_t{0}, engineCases().size()),
                              [] (const auto& testInfo) { return engineCases()[testInfo.param].name; });
} // namespace
} // namespace morvane::reference
