#include "lobby/WorkerMenu.h"

#include <gtest/gtest.h>

#include "frontend/mainmenu.h"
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

mainmenu& menu_of(OnlineGame& g) {
    return *g.engine.find("menu")->get<mainmenu>();
}

// The menu's way online: the mode, then a map.
void go_online(OnlineGame& g) {
    menu_of(g).multiplayer();
    menu_of(g).Play();
}

bool lists(const WorkerMenu& lobby, const std::string& name) {
    return std::any_of(lobby.allRooms.begin(), lobby.allRooms.end(),
                       [&](const RoomInfo& r) { return r.name == name; });
}

// Going online again connects however the last session ended, without restarting the game,
// and the next beach can be joined.
TEST(Lobby, EverySessionEndLetsThePlayerGoOnlineAgain) {
    enum class End { round_end, leave_room, cancel_connecting, countdown, lost, server_restart };
    const std::pair<End, const char*> ends[] = {
        {End::round_end, "round end"},      {End::leave_room, "LEAVE ROOM"},
        {End::cancel_connecting, "CANCEL"}, {End::countdown, "countdown"},
        {End::lost, "lost connection"},     {End::server_restart, "server restart"}};
    for (const auto& [end, what] : ends) {
        SCOPED_TRACE(what);
        OnlineRoom room(2);
        OnlineGame& ann = room[0];
        OnlineGame& bob = room[1];
        std::unique_ptr<net::Server> restarted;
        go_online(ann);
        room.frames(5);
        if (end == End::cancel_connecting) {
            ann.network->disconnect();
            room.frames(5);
            go_online(ann);
            menu_of(ann).back2();  // while the connection is still being made
            room.frames(5);
        } else if (end == End::countdown) {
            room.seconds(32.0);
            EXPECT_FALSE(ann.lobby()->show);
        } else {
            ann.lobby()->RoundDuration = 2;
            ann.lobby()->roomName = "FIRST";
            ann.lobby()->create_room();
            room.frames(10);
            ASSERT_EQ(ann.engine.scene_name(), "Hra");
        }
        if (end == End::round_end) {
            room.seconds(2.0 + 5.2 + 2.0);
        } else if (end == End::leave_room) {
            ann.room()->LeaveRoom();
            room.seconds(2.0);
        } else if (end == End::lost) {
            ann.port = 9;  // nobody answers there, for longer than the beach keeps a place
            room.net.cut(*ann.link_ptr, 0);
            room.seconds(5.5);
            ann.port = 0;
            room.seconds(1.5);
        } else if (end == End::server_restart) {
            restarted = std::make_unique<net::Server>(net::ServerConfig{}, room.net.server_link(1),
                                                      room.directory);
            room.net.attach(*restarted, 1);
            for (auto& g : room.games) {
                g->port = 1;
                room.net.cut(*g->link_ptr, 0);
            }
            room.seconds(2.5);
        }
        ASSERT_EQ(ann.engine.scene_name(), "menu");

        bob.network->connect("0.9");
        room.frames(10);
        bob.lobby()->roomName = "AGAIN";
        bob.lobby()->create_room();
        room.frames(10);
        if (!ann.lobby()->show) {
            go_online(ann);
        }
        room.seconds(1.0);
        EXPECT_TRUE(ann.network->connected());
        EXPECT_EQ(ann.network->game_version(), "0.9");
        EXPECT_TRUE(lists(*ann.lobby(), "AGAIN"));
        ann.lobby()->join("AGAIN");
        room.frames(20);
        EXPECT_EQ(ann.engine.scene_name(), "Hra");
        EXPECT_EQ(ann.network->players().size(), 2u);
        room.games.clear();  // before the restarted server goes
    }
}

// The list follows the beaches' rows, not only their number: a beach filling up, or one
// closing while another opens. While nothing changes the rows are left as they are.
TEST(Lobby, ListFollowsCountsAndBeachesComingAndGoing) {
    OnlineRoom room(4);
    WorkerMenu& lobby = *room[3].lobby();
    go_online(room[3]);
    room[0].lobby()->roomName = "OLD";
    room[0].lobby()->create_room();
    room.frames(30);
    ASSERT_EQ(lobby.allRooms.size(), 1u);
    EXPECT_EQ(lobby.allRooms[0].player_count, 1);
    const RoomInfo* rows = lobby.allRooms.data();
    room.frames(30);
    EXPECT_EQ(lobby.allRooms.data(), rows);

    room[1].lobby()->join("OLD");
    room.frames(30);
    ASSERT_EQ(lobby.allRooms.size(), 1u);
    EXPECT_EQ(lobby.allRooms[0].player_count, 2);

    room[0].room()->LeaveRoom();
    room[1].room()->LeaveRoom();
    room[2].lobby()->roomName = "NEW";
    room[2].lobby()->create_room();
    room.seconds(6.0);  // the leavers' places are kept 5 s
    ASSERT_EQ(lobby.allRooms.size(), 1u);
    EXPECT_EQ(lobby.allRooms[0].name, "NEW");
}

// A beach whose scene is no scene of this game is refused with a line in the lobby, whether
// it names that scene when joined or changes to it later; the client leaves it and keeps
// reading the service.
TEST(Lobby, BeachOnAnUnknownSceneIsRefusedWithAReason) {
    OnlineRoom room(3);
    OnlineGame& ann = room[0];
    OnlineGame& bob = room[1];
    OnlineGame& cid = room[2];
    ann.lobby()->roomName = "ODD";
    ann.lobby()->create_room();
    room.frames(10);
    cid.lobby()->join("ODD");
    room.frames(20);
    ASSERT_EQ(cid.engine.scene_name(), "Hra");
    ann.network->client()->load_level("Atlantis");  // past the game's own check
    room.seconds(2.0);
    EXPECT_EQ(cid.engine.scene_name(), "menu");
    EXPECT_FALSE(cid.network->in_room());
    EXPECT_TRUE(cid.lobby()->show);
    EXPECT_EQ(cid.lobby()->loss(), RoomLoss::unknown_scene);

    go_online(bob);
    room.frames(10);
    bob.lobby()->join("ODD");
    room.seconds(1.0);
    EXPECT_EQ(bob.engine.scene_name(), "menu");
    EXPECT_FALSE(bob.network->in_room());
    EXPECT_TRUE(bob.network->connected());
    EXPECT_TRUE(bob.network->message_queue_running());
    EXPECT_EQ(bob.network->client()->queued(), 0u);
    EXPECT_EQ(bob.lobby()->loss(), RoomLoss::unknown_scene);
    for (int lang = 0; lang < 4; ++lang) {
        EXPECT_FALSE(bob.lobby()->loss_line(lang).empty()) << lang;
    }
    EXPECT_EQ(bob.lobby()->loss_line(0), "That beach's map is not in this game.");
    bob.lobby()->join_random();  // picking a beach again clears the line
    EXPECT_EQ(bob.lobby()->loss(), RoomLoss::none);
}

}  // namespace
}  // namespace fintide::test
