#include "app/sight_trace.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "match/online_room.h"
#include "platform/physics/collider.h"

namespace fintide::test {
namespace {

Vec3 xyz(const nlohmann::json& v) {
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

// The page steers by it: the own shark where it is and faces, and only the food it can eat.
TEST(SightTrace, ShowsTheOwnSharkAndTheFoodStillToEat) {
    std::vector<nlohmann::json> lines;  // before the room: its game traces as it goes
    OnlineRoom room(1);
    OnlineGame& game = room[0];
    game.engine.trace().add_sink([&lines](const nlohmann::json& line) {
        if (line["event"] == "sight") {
            lines.push_back(line);
        }
    });
    SightTrace sight;
    sight.step(game.engine);
    EXPECT_TRUE(lines.empty()) << "a line before the player has a shark";

    room.meet_as_sharks(60);
    room.seconds(13.0);  // two drops of food
    std::vector<Object*> food = game.engine.find_all_with_tag("jidlo");
    ASSERT_GE(food.size(), 2u);
    food[0]->get<Collider>()->set_enabled(false);  // eaten, as a bite leaves it
    sight.step(game.engine);
    sight.step(game.engine);  // within the same fifth of a second: no second line
    ASSERT_EQ(lines.size(), 1u);

    const Object& shark = *game.room()->Player;
    EXPECT_EQ(xyz(lines[0]["position"]), shark.position());
    EXPECT_EQ(xyz(lines[0]["forward"]), shark.forward());
    ASSERT_EQ(lines[0]["food"].size(), food.size() - 1);
    for (std::size_t i = 1; i < food.size(); ++i) {
        EXPECT_EQ(xyz(lines[0]["food"][i - 1]), food[i]->position()) << i;
    }
}

}  // namespace
}  // namespace fintide::test
