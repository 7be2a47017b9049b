#include "match/RoomMultiplayerMenu.h"
#include "match/leader_board.h"
#include "match/round_clock.h"

#include <gtest/gtest.h>

#include <set>

#include "content/online_content.h"
#include "match/online_room.h"
#include "platform/gui/gui.h"
#include "platform/input/input.h"
#include "platform/network/away_look.h"
#include "platform/render/mesh_renderer.h"
#include "platform/spline/spline_follower.h"
#include "shark/prenosinfa2.h"

namespace fintide::test {
namespace {

int owned_food(OnlineGame& g) {
    int n = 0;
    for (const char* name : kOnlineFood) {
        for (Object* o : g.engine.objects()) {
            const NetworkView* v = o->get<NetworkView>();
            n += o->template_name() == name && v && v->is_mine() && !o->is_destroyed() ? 1 : 0;
        }
    }
    return n;
}

// The first player opens a team match on the sea map; the others join it.
void meet_in_team_room(OnlineRoom& room, int round_seconds) {
    RoomSettings s;
    s.max_players = 6;
    s.properties = {{"MapName", Value("Hra")},
                    {"RoundDuration", Value(round_seconds)},
                    {"GameMode", Value("TDM")}};
    room[0].network->create_room("teams", s);
    room.frames(5);
    room[0].network->load_level("Hra");
    room.frames(5);
    for (std::size_t i = 1; i < room.games.size(); ++i) {
        room[i].lobby()->join("teams");
    }
    room.frames(20);
}

TEST(RoomSession, ClockText) {
    const std::pair<float, const char*> cases[] = {{0.2f, "00:01"},    {59.0f, "00:59"},
                                                   {60.0f, "01:00"},   {600.0f, "10:00"},
                                                   {3600.0f, "00:00"}, {0.0f, "00:00"}};
    for (const auto& [t, text] : cases) {
        EXPECT_EQ(clock_text(t), text) << t;
    }
}

TEST(RoomSession, LeaderSortPutsMostKillsFirstAndToleratesMissingKills) {
    auto p = [](const char* name, std::optional<int> kills) {
        NetworkPlayer out;
        out.name = name;
        if (kills) {
            out.properties["Kills"] = Value(*kills);
        }
        return out;
    };
    EXPECT_GT(kills_difference(p("a", 1), p("b", 5)), 0);
    EXPECT_EQ(kills_difference(p("a", std::nullopt), p("b", 5)), 0);
}

// Escape (a gamepad's start, a phone's back key) opened nothing in a room.
TEST(RoomSession, EscapeOpensAndClosesThePauseWindowAsTabDoes) {
    OnlineRoom room(1);
    room.meet(60);
    OnlineGame& g = room[0];
    ASSERT_NE(g.room(), nullptr);
    Input& input = g.engine.service<Input>();
    for (const char* key : {"tab", "escape"}) {
        SCOPED_TRACE(key);
        for (const bool open : {false, true}) {
            input.press(key);
            room.frames(1);
            input.release(key);
            room.frames(1);
            EXPECT_EQ(g.room()->isPaused, open);
        }
    }
    EXPECT_FLOAT_EQ(g.engine.time_scale(), 1.0f);  // a room never stops its clock
}

// A whole free-for-all round on three machines: lobby, set-up, food, joins, scores, the
// result line, the restart and the way back to the menu with stored progress kept.
TEST(RoomSession, FreeForAllRoundFromLobbyBackToMenu) {
    OnlineRoom room(3);
    room.meet(20);
    for (auto& g : room.games) {
        ASSERT_EQ(g->engine.scene_name(), "Hra");
        ASSERT_NE(g->room(), nullptr);
        EXPECT_TRUE(g->room()->isPaused);  // the pause window with the join button is open
        EXPECT_EQ(g->room()->roundDuration, 20);
        EXPECT_EQ(g->room()->gameMode, "DM");
        EXPECT_EQ(g->network->local_player_properties().at("TeamName"), Value("Spectators"));
        EXPECT_EQ(g->own_int("Kills"), 0);
        EXPECT_EQ(owned_food(*g), 1);  // dropped at once on every client
    }
    // Every client keeps the master's round start.
    EXPECT_EQ(room[1].room()->referenceTime, room[0].room()->referenceTime);
    EXPECT_GT(room[0].room()->currentRoundTime, 19.0f);

    room.seconds(6.1);
    for (auto& g : room.games) {
        EXPECT_EQ(owned_food(*g), 2);  // one more per client, 6 s later
    }
    // The others' food swims the same path the owner gave it.
    for (Object* o : room[1].engine.objects()) {
        if (o->template_name() == kOnlineFood[0] && !o->get<NetworkView>()->is_mine()) {
            EXPECT_NE(o->parent(), nullptr);
        }
    }

    for (auto& g : room.games) {
        g->room()->JoinTeam("TEAM A", "battle");
    }
    room.frames(10);
    for (auto& g : room.games) {
        EXPECT_FALSE(g->room()->isPaused);
        EXPECT_TRUE(g->room()->Player);
        EXPECT_EQ(g->room()->Player->name(), g->network->nickname());
        EXPECT_EQ(g->network->local_player_properties().at("TeamName"), Value("TEAM A"));
    }
    // Every machine shows each join once; Cid came last, so it missed the others' arrivals.
    for (auto& g : room.games) {
        auto lines = g->feed_lines();
        for (const char* line :
             {"Ann|joined battle|", "Bob|joined battle|", "Cid|joined battle|"}) {
            EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line;
        }
    }
    EXPECT_EQ(room[2].feed_lines().front(), "Cid|connected|");

    // Bob eats twice; the score shows on every machine.
    room[1].own_avatar<prenosinfa2>()->prenos(30);
    room[1].own_avatar<prenosinfa2>()->prenos(20);
    room.frames(5);
    for (auto& g : room.games) {
        EXPECT_EQ(g->seen("Bob", "Kills"), "50");
    }
    room.frames(2);
    EXPECT_EQ(room[0].room()->leadingPlayer, "Bob");

    room.seconds(20.0 - 6.1 - 0.5);
    for (auto& g : room.games) {
        EXPECT_TRUE(g->room()->roundEnded);
        EXPECT_EQ(g->room()->finalText, "Bob is Winner... Restarting");
        EXPECT_EQ(g->room()->currentRoundTime, 0.0f);
    }
    room.seconds(5.0);  // the result stays 5 s, then the restart resets and disconnects
    room.seconds(2.0);  // the fade and the load
    for (auto& g : room.games) {
        EXPECT_EQ(g->engine.scene_name(), "menu");
        EXPECT_FALSE(g->network->connected());
        EXPECT_EQ(g->prefs->get_int("level"), 7);
    }
}

// The master leaves mid-round: one "left" notice everywhere, the next master carries on
// and its restart releases the others.
TEST(RoomSession, MasterLeavingMidRound) {
    OnlineRoom room(3);
    room.meet(8);
    room[0].room()->LeaveRoom();
    room.seconds(1.5);
    EXPECT_EQ(room[0].engine.scene_name(), "menu");
    for (std::size_t i = 1; i < 3; ++i) {
        auto lines = room[i].feed_lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Ann|left|"), 1) << i;
    }
    room.seconds(6.5 + 0.6 + 5.0 + 2.0);  // past the round end and the restart
    EXPECT_EQ(room[1].engine.scene_name(), "menu");
    EXPECT_EQ(room[2].engine.scene_name(), "menu");
}

// A late joiner takes the round's start from the room and sees no older notices.
TEST(RoomSession, LateJoinerKeepsTheRoundClock) {
    OnlineRoom room(2);
    room.meet(60);
    room[0].room()->JoinTeam("TEAM A", "battle");
    room.seconds(5.0);
    OnlineGame& late = room.add("Cid");
    room.frames(10);
    late.lobby()->join("BEACH 1");
    room.frames(20);
    ASSERT_EQ(late.engine.scene_name(), "Hra");
    EXPECT_EQ(late.room()->referenceTime, room[0].room()->referenceTime);
    EXPECT_NEAR(late.room()->currentRoundTime, room[0].room()->currentRoundTime, 0.1f);
    EXPECT_EQ(late.feed_lines(), (std::vector<std::string>{"Cid|connected|"}));
    // Ann's avatar was spawned before; it is there for the newcomer.
    int sharks = 0;
    for (Object* o : late.engine.objects()) {
        sharks += o->template_name() == kOnlineShark ? 1 : 0;
    }
    EXPECT_EQ(sharks, 1);
}

TEST(RoomSession, RoomWithoutRoundDurationSendsThePlayerToTheMenu) {
    OnlineRoom room(1);
    RoomSettings s;
    s.max_players = 6;
    s.properties = {{"MapName", Value("Hra")}, {"GameMode", Value("DM")}};
    room[0].network->create_room("no clock", s);
    room.frames(10);
    room.seconds(2.0);
    EXPECT_EQ(room[0].engine.scene_name(), "menu");
    EXPECT_FALSE(room[0].network->connected());
}

// A map whose drops nobody eats caps each player's drops; the others' do not count.
TEST(RoomSession, FoodCapCountsOnlyThisPlayersDropsAlive) {
    OnlineRoom room(2);
    room.meet(60);
    for (auto& g : room.games) {
        g->room()->maxFood = 2;
    }
    room.seconds(30.0);  // five more drops' worth
    for (auto& g : room.games) {
        EXPECT_EQ(owned_food(*g), 2);
    }
}

// A room property of the wrong type abandons only the step that reads it.
TEST(RoomSession, WrongTypedTeamScoreSkipsOnlyTheRefresh) {
    OnlineRoom room(2);
    room.meet(30);
    const float before = room[1].room()->currentRoundTime;
    room[0].network->set_room_properties({{"Team1Score", Value("lots")}});
    room.seconds(1.0);
    EXPECT_EQ(room[1].room()->team1Score, 0);
    EXPECT_LT(room[1].room()->currentRoundTime, before - 0.9f);  // the clock runs on
    EXPECT_EQ(room[1].engine.scene_name(), "Hra");
}

// A connection that drops in a room goes back into the same slot while the room keeps it
// (5 s), also while the level is still loading and when the service is out of reach for part
// of that time; one that stays away longer lands in the lobby, which says why and connects
// again by itself; one that drops outside a room ends in the menu. Stored progress survives.
TEST(RoomSession, DroppedConnectionRejoinsWhileTheRoomKeepsTheSlot) {
    struct Case {
        int moment;   // 0 in the lobby, 1 the level still loading, 2 playing
        double away;  // seconds the service cannot be reached after the drop
        bool back_in_room;
        bool bob_leaves = false;  // meanwhile: what went while away must not stay
    };
    const Case cases[] = {{0, 0.0, false}, {1, 0.0, true},  {2, 0.0, true},
                          {2, 3.0, true},  {2, 5.5, false}, {2, 3.0, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "moment " << c.moment << ", away " << c.away);
        OnlineRoom room(2);
        OnlineGame& ann = room[0];
        if (c.moment == 1) {
            ann.lobby()->create_room();
            room.frames(1);
        } else if (c.moment == 2) {
            room.meet(60);
            for (auto& g : room.games) {
                g->room()->JoinTeam("TEAM A", "battle");
            }
            room[1].own_avatar<prenosinfa2>()->prenos(30);
            room.frames(10);
        }
        const int actor = ann.network->local_player().actor;
        ann.port = c.away > 0.0 ? 9 : 0;  // 9: nobody answers there
        room.net.cut(*ann.link_ptr, 100);
        if (c.bob_leaves) {
            room.seconds(1.0);
            room[1].room()->LeaveRoom();
        }
        room.seconds(c.away);
        ann.port = 0;
        room.seconds(3.0);
        EXPECT_EQ(ann.prefs->get_int("level"), 7);
        if (c.bob_leaves) {
            EXPECT_TRUE(ann.network->in_room());
            EXPECT_EQ(ann.count_of(kOnlineShark), 1);
            EXPECT_EQ(ann.seen("Bob", "Kills"), "?");
            continue;
        }
        if (c.back_in_room) {
            EXPECT_EQ(ann.engine.scene_name(), "Hra");
            EXPECT_TRUE(ann.network->in_room());
            EXPECT_EQ(ann.network->local_player().actor, actor);
            ASSERT_NE(ann.room(), nullptr);
        }
        if (c.back_in_room && c.moment == 2) {
            EXPECT_TRUE(ann.room()->Player);  // the same avatar, on both machines once
            EXPECT_EQ(ann.count_of(kOnlineShark), 2);
            EXPECT_EQ(room[1].count_of(kOnlineShark), 2);
            EXPECT_EQ(ann.seen("Bob", "Kills"), "30");
            EXPECT_EQ(room[1].seen("Ann", "TeamName"), "TEAM A");
        }
        if (!c.back_in_room) {
            EXPECT_EQ(ann.engine.scene_name(), "menu");
            EXPECT_FALSE(ann.network->in_room());
        }
        if (!c.back_in_room && c.moment == 2) {
            EXPECT_TRUE(ann.lobby()->show);
            EXPECT_EQ(ann.lobby()->loss(), RoomLoss::connection_lost);
            EXPECT_EQ(ann.lobby()->loss_line(0),
                      "Connection lost for too long: you left the beach.");
            EXPECT_TRUE(ann.network->connected());
            EXPECT_EQ(ann.lobby()->allRooms.size(), 1u);  // Bob's beach, still there
        }
    }
}

// A player who leaves, or closes the game, is gone from the others' screens at once; one whose
// connection drops stays while the room keeps his slot (5 s), shown as away (faded and still), and
// then goes, or looks as before once he is back.
TEST(RoomSession, LeaverGoesAtOnceAndADroppedPlayerShowsAway) {
    enum class Way { leaves, closes_the_game, drops_for_good, drops_and_comes_back };
    for (Way way :
         {Way::leaves, Way::closes_the_game, Way::drops_for_good, Way::drops_and_comes_back}) {
        SCOPED_TRACE(static_cast<int>(way));
        OnlineRoom room(2);
        room.meet(60);
        for (auto& g : room.games) {
            g->room()->JoinTeam("TEAM A", "battle");
        }
        room.frames(10);
        OnlineGame& bob = room[1];
        const PlayerRef bob_ref = bob.network->local_player();
        Object* shark = room[0].owned_by(kOnlineShark, bob_ref);
        ASSERT_NE(shark, nullptr);
        const float alpha = shark->get_in_children<MeshRenderer>()->material.color.a;
        if (way == Way::leaves) {
            bob.room()->LeaveRoom();
        } else if (way == Way::closes_the_game) {
            room.games.pop_back();  // his game ends: its engine goes, with the network
        } else {
            bob.port = 9;  // nobody answers there: he cannot get back yet
            room.net.cut(*bob.link_ptr, 100);
        }
        room.seconds(0.5);
        shark = room[0].owned_by(kOnlineShark, bob_ref);
        if (way == Way::leaves || way == Way::closes_the_game) {
            EXPECT_EQ(shark, nullptr);
            EXPECT_EQ(room[0].network->players().size(), 1u);
            continue;
        }
        ASSERT_NE(shark, nullptr);
        ASSERT_NE(shark->get<AwayLook>(), nullptr);
        EXPECT_TRUE(shark->get<AwayLook>()->away());
        EXPECT_LT(shark->get_in_children<MeshRenderer>()->material.color.a, 0.5f);
        if (way == Way::drops_for_good) {
            room.seconds(5.0);
            EXPECT_EQ(room[0].owned_by(kOnlineShark, bob_ref), nullptr);
            continue;
        }
        bob.port = 0;
        room.seconds(3.0);
        shark = room[0].owned_by(kOnlineShark, bob_ref);
        ASSERT_NE(shark, nullptr);
        EXPECT_FALSE(shark->get<AwayLook>()->away());
        EXPECT_EQ(shark->get_in_children<MeshRenderer>()->material.color.a, alpha);
    }
}

// Every open-sea spawn point turns the shark to its own heading, whichever way it faces.
TEST(RoomSession, FreeForAllSpawnKeepsThePointsHeading) {
    OnlineRoom room(1);
    room.meet(60);
    RoomMultiplayerMenu* r = room[0].room();
    const std::vector<ObjectRef> points = r->allSpawnPoints;
    ASSERT_EQ(points.size(), 6u);
    const auto flat = [](Vec3 v) { return glm::normalize(Vec3(v.x, 0.0f, v.z)); };
    for (std::size_t i = 0; i < points.size(); ++i) {
        r->allSpawnPoints = {points[i]};
        r->SpawnPlayer("TEAM A");
        ASSERT_TRUE(r->kocka) << i;
        EXPECT_GT(glm::dot(flat(r->kocka->forward()), flat(points[i]->forward())), 0.999f) << i;
        room.frames(2);
    }
}

// Team play: the team scores decide the result line.
TEST(RoomSession, TeamRoundResultLines) {
    const std::tuple<int, int, const char*> cases[] = {
        {2, 2, "Draw... Restarting"},
        {3, 1, "TEAM A Won... Restarting"},
        {0, 4, "TEAM B Won... Restarting"},
    };
    for (const auto& [a, b, text] : cases) {
        OnlineRoom room(2);
        meet_in_team_room(room, 5);
        room[0].room()->JoinTeam("TEAM A", "TEAM A");
        room[1].room()->JoinTeam("TEAM B", "TEAM B");
        room.frames(5);
        EXPECT_EQ(room[1].network->local_player_properties().at("TeamName"), Value("TEAM B"));
        room[0].network->set_room_properties({{"Team1Score", Value(a)}});
        room[0].network->set_room_properties({{"Team2Score", Value(b)}});
        room.seconds(5.0);
        EXPECT_EQ(room[1].room()->finalText, text);
        EXPECT_EQ(room[0].room()->finalText, text);
    }
}

// The pause window's player list: each team's players under its own heading, then those who
// watch.
TEST(RoomSession, PauseWindowListsEachTeamUnderItsHeading) {
    OnlineRoom room(3);
    room[0].engine.add_service(std::make_unique<Gui>(room[0].engine));
    meet_in_team_room(room, 60);
    room[0].room()->JoinTeam("TEAM B", "TEAM B");
    room[1].room()->JoinTeam("TEAM A", "TEAM A");
    room.frames(5);
    room[0].room()->isPaused = true;
    room[0].room()->playerList = true;
    room.frames(2);
    const std::set<std::string> wanted = {"TEAM A", "TEAM B", "- SPECTATORS -",
                                          "Ann",    "Bob",    "Cid"};
    std::vector<std::string> list;
    for (const ControlRecord& c : room[0].engine.service<Gui>().controls()) {
        if (c.window == 0 && c.kind == ControlKind::label && wanted.contains(c.caption)) {
            list.push_back(c.caption);
        }
    }
    EXPECT_EQ(list, (std::vector<std::string>{"TEAM A", "Bob", "TEAM B", "Ann", "- SPECTATORS -",
                                              "Cid"}));
}

}  // namespace
}  // namespace fintide::test
