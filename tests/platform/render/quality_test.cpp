/*
 * Checks how the quality setting and the values behind its levels behave. A sink on the engine's
 * trace records the level of "quality" events, so the first test sees both the stored level and
 * which calls were reported. The second compares neighbouring levels and needs no engine.
 */
#include "platform/render/quality.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/engine.h"

namespace fintide {
namespace {

TEST(Quality, LevelIsClampedAndTracedOnChange) {
    Engine engine;
    std::vector<int> traced;
    engine.trace().add_sink([&](const nlohmann::json& line) {
        if (line["event"] == "quality") {
            traced.push_back(line["level"]);
        }
    });
    QualitySettings quality(engine);
    EXPECT_EQ(quality.level(), 3);
    // Levels run from 0 to 5 and start at 3. Setting 3 changes nothing, 9 clamps to the 5 already
    // set, and 0 repeats the clamped -4, so just two of the five calls leave a trace line.
    quality.set_level(3);
    quality.set_level(5);
    quality.set_level(9);
    quality.set_level(-4);
    quality.set_level(0);
    EXPECT_EQ(quality.level(), 0);
    EXPECT_EQ(traced, (std::vector<int>{5, 0}));
}

// The first-run level already scatters weed and rocks and fills the water with snow and
// light; each level above draws at least as much of everything.
TEST(RenderQuality, EachLevelDrawsAtLeastTheOneBelow) {
    const RenderQuality first = RenderQuality::for_level(3);
    EXPECT_TRUE(first.details);
    EXPECT_GT(first.max_details, 0);
    EXPECT_GT(first.marine_snow, 0);
    EXPECT_GT(first.light_shafts, 0);
    EXPECT_FALSE(first.caustics);
    for (int level = 4; level <= 5; ++level) {
        const RenderQuality below = RenderQuality::for_level(level - 1);
        const RenderQuality q = RenderQuality::for_level(level);
        EXPECT_TRUE(q.caustics) << level;
        EXPECT_GE(q.detail_distance_factor, below.detail_distance_factor) << level;
        EXPECT_GE(q.detail_density_factor, below.detail_density_factor) << level;
        EXPECT_GE(q.max_details, below.max_details) << level;
        EXPECT_GE(q.marine_snow, below.marine_snow) << level;
        EXPECT_GE(q.light_shafts, below.light_shafts) << level;
        EXPECT_GE(q.fog_factor, below.fog_factor) << level;
    }
}

}  // namespace
}  // namespace fintide
