#include "app/pet_bot.h"

#include <gtest/gtest.h>

#include "content/playground_map.h"
#include "creatures/prenosinfa.h"
#include "match/online_room.h"

namespace fintide::test {
namespace {

// A bot alone on the playground tours it through the steering axes and earns points.
TEST(PetBot, ToursThePlaygroundAndScores) {
    OnlineRoom room(1);
    room[0].lobby()->poleNAzvuLevelu[0] = kPlaygroundScene;
    room.meet(900, "PLAYGROUND");
    ASSERT_TRUE(PetBot::plays(room[0].engine.scene_name()));
    room[0].room()->JoinTeam("TEAM A", "playground");  // no GUI pass headless here
    room.frames(5);
    ASSERT_NE(room[0].own_avatar<prenosinfa>(), nullptr);
    PetBot bot;
    for (int i = 0; i < 90 * 50; ++i) {
        bot.feed(room[0].engine);
        room.frames(1);
    }
    EXPECT_GE(bot.visits(), 3);
    EXPECT_GT(room[0].own_int("Kills"), 0);
}

}  // namespace
}  // namespace fintide::test
