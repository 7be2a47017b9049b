#include "avatars/avatar_pose.h"

#include <gtest/gtest.h>

#include "avatars/shooter_controls.h"
#include "avatars/shooter_room.h"
#include "platform/input/input.h"
#include "platform/render/pose.h"

namespace fintide::test {
namespace {

const Posture& posture(Object& avatar) {
    return *avatar.find_child("body")->get<Posture>();
}

// Held attack with the machete chops blow after blow, one as each ends, on the owner's copy and
// on the other player's alike; the gun aims instead and chops nothing.
TEST(AvatarPose, TheMacheteChopsBlowAfterBlowOnEveryCopy) {
    ShooterRoom room("TDM", {"TEAM A", "TEAM B"});
    room.place({{0, {30.0f, 0.3f, -30.0f}}});
    Input& input = room[0].engine.service<Input>();
    Object& own = *room[0].avatar_of(room[0]);
    Object& copy = *room[1].avatar_of(room[0]);
    input.press("space");
    room.seconds(0.5);
    EXPECT_TRUE(posture(own).aiming);
    input.release("space");
    room.frames(10);
    EXPECT_LT(posture(own).struck_at, 0.0);
    EXPECT_LT(posture(copy).struck_at, 0.0);

    input.press("1");
    room.frames(2);
    input.release("1");
    room.frames(10);
    input.press("space");
    room.frames(1);
    EXPECT_GE(posture(own).struck_at, 0.0);
    const double first = posture(own).struck_at;
    room.frames(8);  // the copy hears of it
    for (Object* avatar : {&own, &copy}) {
        EXPECT_GE(posture(*avatar).struck_at, 0.0);
        EXPECT_FALSE(posture(*avatar).aiming);
    }
    room.seconds(kStrikeSeconds);
    EXPECT_NEAR(posture(own).struck_at - first, kStrikeSeconds, 0.03);
    input.release("space");
    room.seconds(1.0);
    const double last = posture(copy).struck_at;
    room.seconds(1.0);
    EXPECT_EQ(posture(copy).struck_at, last);  // no more blows once let go
}

// The picture's blow lands in the frame the game deals the blow's damage.
TEST(AvatarPose, TheMachetesBlowLandsWithItsDamage) {
    ShooterRoom room("TDM", {"TEAM A", "TEAM B"});
    room.place({{0, {30.0f, 0.3f, -30.0f}}, {1, {30.0f, 0.3f, -29.0f}}});
    room.frames(10);
    Input& input = room[0].engine.service<Input>();
    Object& own = *room[0].avatar_of(room[0]);
    const ShooterWeapons& hands = *own.get<ShooterWeapons>();
    input.press("1");
    room.frames(2);
    input.release("1");
    room.frames(10);
    input.press("space");
    for (int frame = 0; frame < 20 && hands.hits() == 0; ++frame) {
        room.frames(1);
    }
    ASSERT_EQ(hands.hits(), 1);
    EXPECT_EQ(posture(own).struck_at, room[0].engine.game_time());
}

}  // namespace
}  // namespace fintide::test
