#include "app/shooter_bot.h"

#include <gtest/gtest.h>

#include "avatars/shooter_room.h"
#include "platform/gui/gui.h"

namespace fintide::test {
namespace {

// Two bots on the in-memory service: one makes a team match through the connect window,
// the other finds it in the list; they take opposite sides and fight until someone falls.
TEST(ShooterBot, TwoBotsMeetTakeSidesAndFight) {
    ShooterRoom room(2);
    for (auto& g : room.games) {
        g->engine.add_service(std::make_unique<Gui>(g->engine));
    }
    ShooterBot maker(2.0);
    ShooterBot joiner(1e9);  // never creates: it must find the room
    int deaths = 0;
    for (int frame = 0; frame < 60 * 50 && deaths == 0; ++frame) {
        room.net.advance(20);
        maker.feed(room[0].engine);
        joiner.feed(room[1].engine);
        room[0].engine.step(0.02f);
        room[1].engine.step(0.02f);
        const std::string d0 = room[0].seen(room[0].network->nickname(), "Deaths");
        const std::string d1 = room[0].seen(room[1].network->nickname(), "Deaths");
        deaths = (d0 == "1" ? 1 : 0) + (d1 == "1" ? 1 : 0);
    }
    ASSERT_EQ(room[0].engine.scene_name(), "SP");
    ASSERT_EQ(room[1].engine.scene_name(), "SP");
    EXPECT_EQ(room[0].network->room_name(), room[1].network->room_name());
    EXPECT_NE(room[0].room()->local_team(), room[1].room()->local_team());
    EXPECT_GT(maker.shots() + joiner.shots(), 0);
    EXPECT_EQ(deaths, 1) << "nobody was shot down in a minute";
}

// Two bots put on one side even the teams out: the one with the higher actor number moves,
// once, and they go on to fight. A host bot makes its room at once.
TEST(ShooterBot, OneSidedTeamsAreEvenedOutOnce) {
    ShooterRoom room(2);
    for (auto& g : room.games) {
        g->engine.add_service(std::make_unique<Gui>(g->engine));
    }
    ShooterBot host(1e9, true);
    ShooterBot joiner(1e9);
    auto both = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            room.net.advance(20);
            host.feed(room[0].engine);
            joiner.feed(room[1].engine);
            room[0].engine.step(0.02f);
            room[1].engine.step(0.02f);
        }
    };
    both(250);
    ASSERT_EQ(room[0].engine.scene_name(), "SP");
    ASSERT_EQ(room[1].engine.scene_name(), "SP");
    room.join({"TEAM A", "TEAM A"});
    both(500);
    EXPECT_EQ(host.side_changes() + joiner.side_changes(), 1);
    EXPECT_EQ(joiner.side_changes(), 1);  // Bob came second: the higher actor number
    EXPECT_EQ(room[0].room()->local_team(), "TEAM A");
    EXPECT_EQ(room[1].room()->local_team(), "TEAM B");
    both(1500);
    EXPECT_EQ(host.side_changes() + joiner.side_changes(), 1);
    EXPECT_GT(host.shots() + joiner.shots(), 0);
}

}  // namespace
}  // namespace fintide::test
