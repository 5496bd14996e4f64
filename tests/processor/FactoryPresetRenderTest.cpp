#include "PresetRenders.h"

#include <gtest/gtest.h>

// Each factory preset rendered now against its render stored in processor/reference (written
// by tools/reference_renders when the sound is meant to change).
namespace morvane::reference
{
namespace
{
    struct PresetRender : ::testing::TestWithParam<PresetCase>
    {
    };

    TEST_P (PresetRender, MatchesTheStoredRender)
    {
        const auto& c = GetParam();
        Render stored;
        std::string error;
        ASSERT_TRUE (readRender (presetReferencePath (MORVANE_PRESET_REFERENCE_DIR, c), stored, error)) << error;
        const auto difference = compare (c.name, stored, renderFactoryPreset (c.index));
        EXPECT_TRUE (difference.empty()) << difference;
    }

    INSTANTIATE_TEST_SUITE_P (Factory,
                              PresetRender,
                              ::testing::ValuesIn (presetCases()),
                              [] (const auto& testInfo) { return testInfo.param.name; });
} // namespace
} // namespace morvane::reference
