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

}  // namespace
}  // namespace fintide::test
