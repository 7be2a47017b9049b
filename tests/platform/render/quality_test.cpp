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
    quality.set_level(3);
    quality.set_level(5);
    quality.set_level(9);
    quality.set_level(-4);
    quality.set_level(0);
    EXPECT_EQ(quality.level(), 0);
    EXPECT_EQ(traced, (std::vector<int>{5, 0}));
}

}  // namespace
}  // namespace fintide
