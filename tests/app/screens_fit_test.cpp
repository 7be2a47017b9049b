// Every screen of the game at the usual window sizes and in every language: nothing off the
// screen, nothing cut, no text over another, judged from the GUI's and the widgets' own layout.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "avatars/shooter_room.h"
#include "creatures/pet_room.h"
#include "frontend/mainmenu.h"
#include "frontend/settings_menu.h"
#include "match/online_room.h"
#include "match/room_properties.h"
#include "platform/gui/gui.h"
#include "platform/gui/widgets.h"
#include "platform/render/renderer.h"
#include "shark/zralok.h"
#include "support/game_fixture.h"
#include "support/screen_audit.h"

namespace fintide::test {
namespace {

struct Size {
    int width, height;
};
constexpr Size kSizes[] = {{800, 600}, {1280, 720}, {1920, 1080}, {2560, 1440}};
constexpr int kLanguages = 4;

// Steps `frames` at each size (the GUI answers from its second pass) and audits `engine`;
// `shown` is a GUI caption that proves the screen is open.
void expect_fits(const std::string& screen, Engine& engine, const std::function<void()>& frames,
                 const std::string& shown = {}) {
    for (const Size& s : kSizes) {
        engine.service<Renderer>().set_screen_size(s.width, s.height);
        frames();
        if (!shown.empty()) {
            EXPECT_NE(engine.service<Gui>().find(shown), nullptr) << screen << ": " << shown;
        }
        for (const std::string& fault : audit_screen(engine)) {
            ADD_FAILURE() << screen << " at " << s.width << "x" << s.height << ": " << fault;
        }
    }
}

void add_gui(MemoryGame& game) {
    game.engine.add_service(std::make_unique<Gui>(game.engine));
}

TEST(ScreensFit, TheSinglePlayerScreens) {
    GameFixture game;
    const auto frames = [&] { game.step(3); };
    game.load("menu");
    expect_fits("menu", game.engine(), frames);
    game.object("menu").get<SettingsMenu>()->Open();
    expect_fits("settings", game.engine(), frames, "BACK");
    game.object("menu").get<SettingsMenu>()->Close();
    game.object("menu").get<mainmenu>()->singleplayer();
    expect_fits("menu, map choice", game.engine(), frames);

    for (const char* map : {"Hra", "island scene"}) {
        game.load(map);
        game.run_for(2.5);
        expect_fits(std::string(map) + " HUD", game.engine(), frames);
    }
    game.shark().pauza();
    expect_fits("pause panel", game.engine(), frames);
    game.shark().pauza();
    game.shark().hlad = 1.0f;
    game.run_for(2.2);
    ASSERT_TRUE(game.shark().dead);
    expect_fits("game over", game.engine(), frames);
}

// The lobby from the menu's online choice, with another player's beach listed.
TEST(ScreensFit, TheLobbyAndABeach) {
    for (int language = 0; language < kLanguages; ++language) {
        SCOPED_TRACE(language);
        OnlineRoom room(3);
        for (auto& g : room.games) {
            add_gui(*g);
            g->prefs->set_int("language", language);
        }
        room[1].lobby()->roomName = "SUNNY BAY";
        room[1].lobby()->create_room();
        room.frames(30);
        const auto frames = [&] { room.frames(3); };
        mainmenu* menu = room[0].engine.find("menu")->get<mainmenu>();
        menu->multiplayer();
        expect_fits("online map choice", room[0].engine, frames);
        room[0].lobby()->time_up();
        expect_fits("online map choice, the countdown ran out", room[0].engine, frames,
                    room[0].lobby()->ErrorDialog());
        room[0].lobby()->set_ErrorDialog("");
        menu->Play();
        room.frames(30);
        expect_fits("lobby", room[0].engine, frames, room[0].lobby()->polePrekladu6[language]);
        // Connected, the caption over the lobby no longer says it is connecting.
        EXPECT_EQ(room[0].engine.find("connecting caption")->get<Label>()->text(),
                  "PICK A BEACH OR MAKE ONE");

        room[0].lobby()->join("SUNNY BAY");
        room.frames(40);
        ASSERT_NE(room[0].room(), nullptr);
        expect_fits("beach, pause window", room[0].engine, frames,
                    room[0].room()->polePrekladu3[language]);
        // A spectator is told to press JOIN.
        bool hinted = false;
        for (const ControlRecord& c : room[0].engine.service<Gui>().controls()) {
            const bool names_join =
                c.caption.find(room[0].room()->polePrekladu7[language]) != std::string::npos;
            hinted = hinted || (names_join && c.kind == ControlKind::label);
        }
        EXPECT_TRUE(hinted);
        room[0].room()->isPaused = false;
        expect_fits("beach", room[0].engine, frames, room[0].room()->polePrekladu1[language]);
        // Three sharks in play: the scoreboard's third row reaches down to the leader line.
        room[2].lobby()->join("SUNNY BAY");
        room.frames(40);
        for (auto& g : room.games) {
            ASSERT_NE(g->room(), nullptr);
            g->room()->JoinTeam(g->room()->team_1.teamName, "battle");
        }
        room.frames(30);
        room[0].room()->isPaused = false;
        expect_fits("beach, three sharks", room[0].engine, frames, "SCORE: 0");
        // Paused in play: the window keeps clear of the stick and ATTACK.
        room[0].room()->isPaused = true;
        expect_fits("beach, pause window in play", room[0].engine, frames,
                    room[0].room()->polePrekladu6[language]);
    }
}

// The pet's playground, paused in play: the window keeps clear of the stick, the riding
// buttons and the food bar.
TEST(ScreensFit, ThePlaygroundsPauseWindow) {
    for (int language = 0; language < kLanguages; ++language) {
        SCOPED_TRACE(language);
        PetRoomOnline room(1);
        add_gui(room[0]);
        room[0].prefs->set_int("language", language);
        room.join(room[0]);
        ASSERT_NE(PetRoomOnline::pet_of(room[0], room[0].network->nickname()), nullptr);
        room[0].room()->isPaused = true;
        expect_fits(
            "playground, pause window", room[0].engine, [&] { room.frames(3); },
            room[0].room()->polePrekladu6[language]);
    }
}

TEST(ScreensFit, TheConnectWindowAndATeamMatch) {
    for (int language = 0; language < kLanguages; ++language) {
        SCOPED_TRACE(language);
        // Six players: a full scoreboard beside the team scores, and a kill feed of joins.
        ShooterRoom room(6);
        for (auto& g : room.games) {
            add_gui(*g);
            g->prefs->set_int("language", language);
        }
        ConnectMenu* bob = room[1].connect();
        bob->newRoomName = "FIGHT";
        bob->create_the_room();
        room.frames(60);
        const auto frames = [&] { room.frames(3); };
        expect_fits("connect window", room[0].engine, frames, "JOIN ROOM");
        room[0].connect()->createRoom = true;
        expect_fits("connect window, new room", room[0].engine, frames, "CONTINUE");

        for (std::size_t i = 0; i < room.games.size(); ++i) {
            if (i != 1) {
                room[i].connect()->join_room("FIGHT");
            }
        }
        room.seconds(1.6);
        ASSERT_NE(room[0].room(), nullptr);
        expect_fits("team match, pause window", room[0].engine, frames, "TEAM B");
        // The others are in their teams before him, so his scoreboard lists them all.
        for (std::size_t i = 1; i < room.games.size(); ++i) {
            const char* team = i % 2 ? "TEAM B" : "TEAM A";
            room[i].room()->JoinTeam(team, team);
        }
        room.frames(15);
        room[0].room()->JoinTeam("TEAM A", "TEAM A");
        room.frames(15);
        ASSERT_FALSE(room[0].room()->isPaused);
        // Kills between players of the connect window's default names fill the feed.
        std::vector<WhoKillWho>& feed = room[0].feed()->whoKillWho;
        feed.clear();
        for (int i = 0; i < 5; ++i) {
            feed.emplace_back("PLAYER 983", "PLAYER 600", "killed", room[0].room()->team_1_Color,
                              room[0].room()->team_2_Color, 30.0f);
        }
        // His own row stays on the board after he chose his team.
        expect_fits("team match", room[0].engine, frames, "Ann");
        // A long match on a slow line: three-figure scores and pings (kept, not measured anew).
        for (auto& g : room.games) {
            g->room()->updateRate = 1e6f;
            g->network->set_local_player_properties(
                {{room_key::kKills, Value(160)}, {room_key::kPing, Value(999)}});
        }
        room.frames(15);
        expect_fits("team match, long scores", room[0].engine, frames, "SCORE: 160");
        // The translucent pause window over a full board and feed.
        room[0].room()->isPaused = true;
        expect_fits("team match, pause window in play", room[0].engine, frames,
                    room[0].room()->polePrekladu6[language]);
    }
}

}  // namespace
}  // namespace fintide::test
