#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "avatars/shooter_room.h"
#include "platform/gui/gui.h"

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

// The scoreboard at the left is the players' kills and pings as they are now, while the
// pause window stays shut: it once showed only what the room held when the window closed.
TEST(ShooterRound, TheBoardShowsEveryKillAndPingWhilePlaying) {
    ShooterRoom room(3);
    for (auto& g : room.games) {
        g->engine.add_service(std::make_unique<Gui>(g->engine));
    }
    room.meet("TDM");
    room.join({"TEAM A", "TEAM B", "TEAM B"});
    room[0].damage_of(room[2])->TotalDamage(2000.0f);
    room.seconds(6.0);  // a ping published by everyone, and the victim back
    for (auto& g : room.games) {
        ASSERT_FALSE(g->room()->isPaused);
        std::string board;
        for (const ControlRecord& c : g->engine.service<Gui>().controls()) {
            if (c.kind == ControlKind::label && c.window < 0 && c.depth == 0 &&
                c.rect.right() <= 280) {
                // The numbers vary with the pings: the board's words and their order stay.
                board += c.caption.substr(0, c.caption.find_last_not_of("0123456789") + 1) + "|";
            }
        }
        EXPECT_EQ(board, "Ann|SCORE: |PING: |Bob|SCORE: |PING: |Cid|SCORE: |PING: |");
        EXPECT_NE(g->engine.service<Gui>().find("SCORE: 1"), nullptr);
    }
}

}  // namespace
}  // namespace fintide::test
