#include "creatures/playground_props.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "creatures/pet_room.h"

namespace fintide::test {
namespace {

Object& ball_of(OnlineGame& g) {
    Object* ball = g.engine.find("ball");
    EXPECT_NE(ball, nullptr);
    return *ball;
}

PlaygroundBall& roller_of(OnlineGame& g) {
    return *g.engine.find("ball reach")->get<PlaygroundBall>();
}

// The ball starts at (4, 40.6, 4); this far behind it on z a pet touches it and kicks it
// towards +z, or stands near it without touching.
void put_pet_behind_ball(OnlineGame& g, float distance) {
    const Vec3 ball = ball_of(g).position();
    g.own_avatar<prenosinfa>()->object().set_position({ball.x, 40.0f, ball.z - distance});
}

// One ball for the room: a non-master's kick rolls it for everybody, the master leaving in
// mid-roll does not stop or reset it, and a late joiner finds it where it lies.
TEST(PlaygroundBallOnline, OneBallForTheRoomThroughAMasterChange) {
    PetRoomOnline room(3);
    for (auto& g : room.games) {
        room.join(*g);
    }
    const Vec3 start = ball_of(room[0]).position();
    for (auto& g : room.games) {
        EXPECT_EQ(ball_of(*g).position(), start);
    }

    // Bob, not the master, walks up to it and into it.
    put_pet_behind_ball(room[1], 2.5f);
    room.frames(30);
    put_pet_behind_ball(room[1], 1.2f);
    room.frames(15);
    EXPECT_GT(roller_of(room[0]).velocity().z, 1.0f);  // the master rolls it
    EXPECT_GT(ball_of(room[0]).position().z, start.z + 0.5f);
    EXPECT_GE(room[1].own_int("Kills"), 25);  // the kicker's reward, as before
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_NEAR(ball_of(room[i]).position().z, ball_of(room[0]).position().z, 0.6f) << i;
    }
    const float left_at = ball_of(room[1]).position().z;

    room[0].room()->LeaveRoom();  // Ann, the master, in mid-roll
    room.seconds(8.0);
    ASSERT_FALSE(room[0].network->in_room());
    ASSERT_TRUE(room[1].network->is_master_client() || room[2].network->is_master_client());
    // A roll that stopped where the master left it would lie short of its full length
    // (kick / friction = 4 units from the start); a reset one at the start.
    const float rest = ball_of(room[1]).position().z;
    EXPECT_GT(rest, left_at + 0.5f);
    EXPECT_NEAR(rest, start.z + 4.0f, 0.6f);
    EXPECT_NEAR(ball_of(room[2]).position().z, rest, 0.01f);
    EXPECT_NEAR(ball_of(room[2]).position().x, ball_of(room[1]).position().x, 0.01f);

    OnlineGame& dee = room.add("Dee");
    room.frames(10);
    dee.lobby()->join("PLAYGROUND");
    room.frames(40);
    ASSERT_EQ(dee.engine.scene_name(), kPlaygroundScene);
    EXPECT_NEAR(ball_of(dee).position().z, rest, 0.01f);
}

// The master believes a kick only from a player whose pet is at the ball, with a number for
// a velocity, and never faster than a touch kicks.
TEST(PlaygroundBallOnline, TheMasterChecksEveryKick) {
    PetRoomOnline room(2);
    for (auto& g : room.games) {
        room.join(*g);
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        float pet_distance;  // Bob's pet behind the ball; 2.5 is near but not touching
        Value velocity;
        float speed;  // on the master afterwards
    };
    const Case cases[] = {
        {"from across the lawn", 12.0f, Value(Vec3(0.0f, 0.0f, 3.0f)), 0.0f},
        {"not a number", 2.5f, Value(Vec3(nan, 0.0f, 3.0f)), 0.0f},
        {"not a vector", 2.5f, Value(std::string("fast")), 0.0f},
        {"far too fast, and upwards", 2.5f, Value(Vec3(0.0f, 50.0f, 1000.0f)), 6.0f},
    };
    for (const Case& c : cases) {
        put_pet_behind_ball(room[1], c.pet_distance);
        room.frames(30);  // Bob's pet is there on Ann's machine too
        room[1]
            .engine.find("ball reach")
            ->get<NetworkView>()
            ->rpc("kick", RpcTarget::master_client, {c.velocity});
        room.frames(3);
        const Vec3 v = roller_of(room[0]).velocity();
        EXPECT_LE(glm::length(v), 6.0f + 1e-4f) << c.what;
        EXPECT_NEAR(glm::length(v), c.speed, 0.5f) << c.what;  // friction has had 3 frames
        EXPECT_EQ(v.y, 0.0f) << c.what;
    }
}

}  // namespace
}  // namespace fintide::test
