#include <gtest/gtest.h>

#include "avatars/shooter_room.h"

namespace fintide::test {
namespace {

// The room session is shared with the shark's beaches, which end in the main menu; a team
// match ends where its players came from, the connect window, which takes them back online.
TEST(ShooterRound, RoundEndAndLeavingReturnToTheConnectWindow) {
    ShooterRoom room(3);
    room[0].connect()->roundDuration = 2;
    room.meet("TDM");
    room.join({"TEAM A", "TEAM B", "TEAM B"});
    ASSERT_EQ(room[0].room()->returnScene, "connect");

    room[2].room()->LeaveRoom();
    room.seconds(1.5);
    EXPECT_EQ(room[2].engine.scene_name(), "connect");

    room.seconds(2.0 + 5.0 + 2.0);  // the round, the result, the fade
    for (auto& g : room.games) {
        EXPECT_EQ(g->engine.scene_name(), "connect");
        ASSERT_NE(g->connect(), nullptr);
    }
    room.seconds(1.0);
    for (auto& g : room.games) {
        EXPECT_TRUE(g->network->connected());
        EXPECT_FALSE(g->network->in_room());
    }
}

}  // namespace
}  // namespace fintide::test
