#include "shark/map_edge.h"

#include <gtest/gtest.h>

#include "platform/gui/widgets.h"
#include "platform/render/camera.h"
#include "platform/spline/spline_follower.h"
#include "shark/prey_marker.h"
#include "shark/zralok.h"
#include "support/game_fixture.h"
#include "support/test_room.h"

namespace fintide::test {
namespace {

// A body swimming straight on at 8.5 units a second, as W does, from `start` facing `facing`.
struct Swimmer {
    RoomEngine room;
    Object& body = room.engine.create_object("body");
    MapEdge& edge = body.add<MapEdge>();
    Vec3 facing;

    Swimmer(Vec3 start, Vec3 face) : facing(face) {
        body.set_position(start);
        body.set_rotation(glm::quatLookAtLH(glm::normalize(face), Vec3(0, 1, 0)));
        edge.half_size = {50.0f, 0.0f, 50.0f};
        edge.soft = 10.0f;
    }
    // Returns the farthest distance across x or z from the middle it reached.
    float swim(double seconds) {
        float farthest = 0.0f;
        for (int i = 0; i < int(seconds / 0.02); ++i) {
            Vec3 ahead = body.forward();
            ahead.y = 0.0f;
            body.set_position(body.position() + glm::normalize(ahead) * 8.5f * 0.02f);
            room.engine.step(0.02f);
            farthest =
                std::max({farthest, std::abs(body.position().x), std::abs(body.position().z)});
        }
        return farthest;
    }
};

// Straight at the edge, it is turned back before it, ends heading home, and never passes
// the edge; a box left open lets it through; a copy of another player's body is its owner's
// to move.
TEST(MapEdge, TurnsABodyBackSoftlyAndKeepsItIn) {
    struct Case {
        const char* what;
        Vec3 start, facing;
        float radius;
    } cases[] = {
        {"square, straight out", {0, 0, 30}, {0, 0, 1}, 0.0f},
        {"square, into a corner", {30, 0, 30}, {1, 0, 1}, 0.0f},
        {"round, along the rim", {0, 0, 44}, {1, 0, 0}, 50.0f},
        {"round, straight out", {-30, 0, 0}, {-1, 0, 0}, 50.0f},
    };
    for (const Case& c : cases) {
        Swimmer s(c.start, c.facing);
        s.edge.radius = c.radius;
        EXPECT_LE(s.swim(20.0), 50.0f + 1e-3f) << c.what;
        // Back in the middle part by now, heading away from the rim it met.
        EXPECT_LT(s.edge.depth(s.body.position()), 1.0f) << c.what;
    }
    Swimmer open({0, 0, 30}, {0, 0, 1});
    open.edge.open.push_back({{-5, 0, 35}, {5, 0, 200}});
    EXPECT_GT(open.swim(10.0), 80.0f);

    Swimmer copy({0, 0, 45}, {0, 0, 1});
    copy.body.add<NetworkView>().owner = PlayerRef{2};  // this device is player 1
    EXPECT_GT(copy.swim(5.0), 80.0f);

    Swimmer person({0, 0, 45}, {0, 0, 1});
    person.edge.turn = false;
    person.swim(5.0);
    EXPECT_LE(person.body.position().z, 50.0f + 1e-3f);
    EXPECT_NEAR(person.body.forward().z, 1.0f, 1e-4f);  // he still faces where he chose
}

TEST(PreyMarker, ArrowsByDirection) {
    const std::pair<Vec3, const char*> cases[] = {
        {{1, 0, 0}, "→"},  {{1, 1, 0}, "↘"},   {{0, 1, 0}, "↓"},  {{-1, 1, 0}, "↙"},
        {{-1, 0, 0}, "←"}, {{-1, -1, 0}, "↖"}, {{0, -1, 0}, "↑"}, {{1, -1, 0}, "↗"},
    };
    for (const auto& [d, arrow] : cases) {
        EXPECT_EQ(PreyMarker::arrow_for(d.x, d.y), arrow) << d.x << "," << d.y;
    }
}

// While a task prey is in view the marker hides; with every one out of view it shows at the
// screen's edge, inside the screen, on the side of the nearest.
TEST(PreyMarker, PointsToTheNearestTaskPreyOutOfView) {
    GameFixture game;
    game.load("Hra");
    game.run_for(0.5);
    Object& marker = game.object("prey marker");
    Object& shark = game.shark().object();
    Object* prey = game.object("prey").children().front();
    for (Object* other : game.object("prey").children()) {
        if (other != prey) {
            other->set_position({3000, 0, 3000});  // past the far clip
        }
        other->get<SplineFollower>()->set_enabled(false);
    }
    prey->set_position(shark.position() + shark.forward() * 6.0f);
    game.step(2);
    EXPECT_FALSE(marker.active_self());

    prey->set_position(shark.position() + shark.right() * 60.0f);
    game.step(2);
    ASSERT_TRUE(marker.active_self());
    const Label& arrow = *marker.get<Label>();
    EXPECT_TRUE(arrow.text() == "→" || arrow.text() == "↘" || arrow.text() == "↗") << arrow.text();
    EXPECT_GT(arrow.offset.x, 640.0f);
    EXPECT_LT(arrow.offset.x + arrow.size.x, 1280.0f);
}

}  // namespace
}  // namespace fintide::test
