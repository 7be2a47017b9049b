#include "avatars/DrawPlayerName.h"

#include <gtest/gtest.h>

#include "avatars/shooter_room.h"

namespace fintide::test {
namespace {

// The tag rises with distance up to 55 px above the projected point.
TEST(DrawPlayerName, TagRectRisesWithDistance) {
    const float screen_h = 600.0f;
    const std::pair<float, float> cases[] = {
        {10.0f, 35.0f}, {50.0f / 3.0f, 55.0f}, {100.0f, 55.0f}, {1.0f, 8.0f}};
    for (const auto& [z, above] : cases) {
        const Rect r = DrawPlayerName::tag_rect({400.0f, 200.0f, z}, screen_h);
        EXPECT_FLOAT_EQ(r.y, screen_h - 200.0f - above) << z;
        EXPECT_FLOAT_EQ(r.x, 300.0f);
        EXPECT_FLOAT_EQ(r.width, 200.0f);
        EXPECT_FLOAT_EQ(r.height, 30.0f);
    }
}

// The copies are named after their owners; the tag sits above the head.
TEST(DrawPlayerName, CopiesCarryTheirOwnersNames) {
    ShooterRoom room("TDM", {"TEAM A", "TEAM A"});
    EXPECT_EQ(room[1].avatar_of(room[0])->name(), "Ann");
    EXPECT_EQ(room[0].avatar_of(room[1])->name(), "Bob");
    EXPECT_TRUE(room[0].avatar_of(room[1])->get<DrawPlayerName>()->enabled());
    auto* own = room[0].avatar_of(room[0])->get<DrawPlayerName>();
    EXPECT_EQ(own->positionDisplay->name(), "name tag point");
}

}  // namespace
}  // namespace fintide::test
