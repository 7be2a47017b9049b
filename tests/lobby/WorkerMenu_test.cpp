#include "lobby/WorkerMenu.h"

#include <gtest/gtest.h>

#include "match/online_room.h"
#include "platform/gui/gui.h"

namespace fintide::test {
namespace {

TEST(Lobby, ListsAnotherPlayersBeachAndJoinsIt) {
    OnlineRoom room(2);
    room[0].lobby()->roomName = "SUNNY";
    room[0].lobby()->create_room();
    room.frames(30);
    WorkerMenu* lobby = room[1].lobby();
    lobby->play2 = true;
    room.frames(30);
    ASSERT_EQ(room[1].network->room_list().size(), 1u);
    ASSERT_EQ(lobby->allRooms.size(), 1u);
    EXPECT_EQ(lobby->allRooms[0].name, "SUNNY");
    EXPECT_EQ(table_get(lobby->allRooms[0].properties, "MapName"), Value("Hra"));
    EXPECT_EQ(lobby->allRooms[0].properties.count("RoundDuration"), 0u);  // not lobby-visible
    lobby->join("SUNNY");
    room.frames(20);
    EXPECT_EQ(room[1].engine.scene_name(), "Hra");
    EXPECT_EQ(room[1].prefs->get_int("single"), 0);
}

TEST(Lobby, ErrorLinesLastFourSeconds) {
    OnlineRoom room(2);
    room[0].lobby()->roomName = "TAKEN";
    room[0].lobby()->create_room();
    room.frames(30);
    WorkerMenu* lobby = room[1].lobby();
    lobby->roomName = "TAKEN";
    lobby->create_room();
    room.frames(10);
    EXPECT_EQ(lobby->ErrorDialog(), "Error: Can't create room (room name maybe already used).");
    lobby->join("NOWHERE");
    room.frames(10);
    EXPECT_EQ(lobby->ErrorDialog().rfind("Error: Can't join room (full or unknown room name). ", 0),
              0u);
    EXPECT_GT(lobby->timeToClearDialog, room[1].engine.game_time());
}

TEST(Lobby, StatusLineAndDefaults) {
    OnlineRoom room(1);
    WorkerMenu* lobby = room[0].lobby();
    EXPECT_EQ(lobby->status_line(0, 3, 2), "3 users are online in 2 beaches.");
    EXPECT_EQ(lobby->status_line(4, 3, 2), "");
    EXPECT_EQ(lobby->polePrekladu4[2], lobby->polePrekladu4[3]);
    EXPECT_EQ(lobby->roomName.rfind("BEACH  ", 0), 0u);
    const int number = std::stoi(lobby->roomName.substr(7));
    EXPECT_GE(number, 0);
    EXPECT_LT(number, 999);
}

}  // namespace
}  // namespace fintide::test
