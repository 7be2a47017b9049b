#include "lobby/ConnectMenu.h"

#include <gtest/gtest.h>

#include "avatars/shooter_room.h"
#include "frontend/mainmenu.h"
#include "lobby/WorkerMenu.h"

namespace fintide::test {
namespace {

TEST(ConnectMenu, MapNameChoosesTheScene) {
    const std::pair<const char*, const char*> cases[] = {
        {"MILITARY BASE", "SP2"}, {"DESERT CAMP", "SP"}, {"", "SP"}, {"military base", "SP"}};
    for (const auto& [map, scene] : cases) {
        EXPECT_EQ(ConnectMenu::scene_for_map(map), scene) << map;
    }
}

// Create on one window, list and join on another, both end in the chosen map with the
// room's rules; the stored name is used and the session is switched to online.
TEST(ConnectMenu, CreateListAndJoinATeamMatch) {
    ShooterRoom room(2);
    for (auto& g : room.games) {
        ASSERT_TRUE(g->network->connected());
        EXPECT_EQ(g->connect()->allRooms.size(), 0u);
        EXPECT_EQ(g->connect()->maxPlayers, 12);
        EXPECT_EQ(g->connect()->gameMode, "TDM");
    }
    EXPECT_EQ(room[0].connect()->playerName, "Ann");  // the stored name

    ConnectMenu* ann = room[0].connect();
    ann->maxPlayers = 8;
    ann->selectedMap = 1;  // "MILITARY BASE"
    ann->newRoomName = "BASE FIGHT";
    ann->create_the_room();
    room.frames(10);
    const std::vector<RoomInfo>& listed = room[1].connect()->allRooms;
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, "BASE FIGHT");
    EXPECT_EQ(listed[0].max_players, 8);
    EXPECT_EQ(listed[0].properties.at("MapName"), Value("MILITARY BASE"));
    EXPECT_EQ(listed[0].properties.at("GameMode"), Value("TDM"));
    EXPECT_EQ(listed[0].properties.at("RoundDuration"), Value(600));
    EXPECT_TRUE(room[0].connect()->connectingToRoom);  // the fade has begun

    room[1].connect()->join_room("BASE FIGHT");
    room.seconds(1.6);
    for (auto& g : room.games) {
        EXPECT_EQ(g->engine.scene_name(), "SP2");
        ASSERT_NE(g->room(), nullptr);
        EXPECT_EQ(g->room()->gameMode, "TDM");
        EXPECT_EQ(g->room()->roundDuration, 600);
        EXPECT_TRUE(g->network->message_queue_running());  // the session resumed it
        EXPECT_EQ(g->prefs->get_int("single"), 0);
    }
    EXPECT_EQ(room[0].network->players().size(), 2u);
    EXPECT_EQ(room[0].seen("Bob", "TeamName"), "Spectators");
}

// Windows of the main lobby's version never see these rooms, and a zero round length in the
// scene becomes 600.
TEST(ConnectMenu, DeathmatchOnTheCampWithDefaults) {
    ShooterRoom room(1);
    ConnectMenu* ann = room[0].connect();
    ann->roundDuration = 0;
    ann->on_start();
    EXPECT_EQ(ann->roundDuration, 600);
    ann->gameMode = "DM";
    ann->create_the_room();
    room.seconds(1.7);
    EXPECT_EQ(room[0].engine.scene_name(), "SP");
    EXPECT_EQ(room[0].room_prop("GameMode"), "DM");
    EXPECT_EQ(room[0].room()->roundDuration, 600);
}

// A blank name is filled in before "JOIN ROOM" sends it, so the others see the default
// name, not a blank one; a blank room name gets its default too.
TEST(ConnectMenu, BlankNamesTakeDefaults) {
    ShooterRoom room(2);
    ConnectMenu* ann = room[0].connect();
    ann->newRoomName = "   ";
    ann->create_the_room();
    room.frames(10);
    ASSERT_EQ(room[1].connect()->allRooms.size(), 1u);
    const std::string made = room[1].connect()->allRooms[0].name;
    EXPECT_EQ(made.rfind("Room Name ", 0), 0u) << made;

    ConnectMenu* bob = room[1].connect();
    bob->playerName = "  ";
    bob->join_room(made);
    room.seconds(1.6);
    const std::string stored = room[1].prefs->get_string("PlayerName");
    EXPECT_EQ(stored.rfind("Player ", 0), 0u) << stored;
    EXPECT_EQ(room[1].network->nickname(), stored);
    EXPECT_EQ(room[0].seen(stored, "TeamName"), "Spectators");  // Ann sees him by that name
}

TEST(ConnectMenu, FailedJoinClearsTheFade) {
    ShooterRoom room(1);
    ConnectMenu* ann = room[0].connect();
    ann->join_room("NO SUCH ROOM");
    EXPECT_TRUE(ann->connectingToRoom);
    room.frames(10);
    EXPECT_FALSE(ann->connectingToRoom);
    EXPECT_EQ(room[0].engine.scene_name(), "connect");
}

// MAIN MENU ends the window's team-match connection, so the menu's lobby connects with its
// own version and lists only beaches; coming back, the window takes its version again.
TEST(ConnectMenu, EachLobbyConnectsWithItsOwnVersion) {
    ShooterRoom room(2);
    room[0].connect()->newRoomName = "TEAMS";
    room[0].connect()->create_the_room();
    room.frames(10);
    ShooterGame& bob = room[1];
    ASSERT_EQ(bob.connect()->allRooms.size(), 1u);
    bob.connect()->leave_to_menu();  // the MAIN MENU button
    room.frames(5);
    ASSERT_EQ(bob.engine.scene_name(), "menu");
    EXPECT_FALSE(bob.network->connected());

    auto* menu = bob.engine.find("menu")->get<mainmenu>();
    auto* lobby = bob.engine.find("menu")->get<WorkerMenu>();
    menu->multiplayer();
    menu->Play();
    room.seconds(1.0);
    EXPECT_TRUE(bob.network->connected());
    EXPECT_EQ(bob.network->game_version(), "0.9");
    EXPECT_TRUE(lobby->allRooms.empty());
    lobby->join("TEAMS");
    room.frames(10);
    EXPECT_FALSE(bob.network->in_room());
    EXPECT_EQ(bob.engine.scene_name(), "menu");

    bob.engine.load_scene("connect");
    room.seconds(1.0);
    EXPECT_EQ(bob.network->game_version(), "v0.0.1");
    ASSERT_EQ(bob.connect()->allRooms.size(), 1u);
    EXPECT_EQ(bob.connect()->allRooms[0].name, "TEAMS");
}

}  // namespace
}  // namespace fintide::test
