/*
 * Drives an object with the on-screen stick and measures how far it turns and moves over a known
 * number of fixed steps. The stick sits on one object and controls another through a reference set
 * in SetUp. Its values come from set_stick, from the pointer or, while the stick is idle, from the
 * input axes. Sideways tilt turns the controlled object and forward tilt moves it along its
 * heading.
 */
#include "platform/input/virtual_joystick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/physics/character_mover.h"

namespace fintide {
namespace {

constexpr float kDt = 0.02f;
// 50 steps of 0.02 s make one second, so distances and angles in the tests read directly as speeds
// per second.
constexpr int kOneSecond = 50;

class VirtualJoystickTest : public ::testing::Test {
protected:
    Engine engine;
    Input& input = engine.add_service(std::make_unique<Input>());
    Object& shark = engine.create_object("shark");
    Object& pad = engine.create_object("pad");
    VirtualJoystick& stick = pad.add<VirtualJoystick>();

    // Without this reference the stick has no object to steer.
    void SetUp() override { stick.controlled = shark.ref(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.step(kDt);
        }
    }
    float yaw_degrees() const {
        const Vec3 f = shark.forward();
        // Zero faces +Z and positive angles turn towards +X, which is why x is the first argument.
        return glm::degrees(std::atan2(f.x, f.z));
    }
};

TEST_F(VirtualJoystickTest, StickTurnsRightAndMovesForward) {
    stick.set_stick(1.0f, 0.0f);
    frames(kOneSecond);
    // 90 degrees per second at full tilt: +Z has turned onto +X, clockwise from above.
    EXPECT_NEAR(yaw_degrees(), 90.0f, 0.05f);
    // Tilt to the side alone turns on the spot.
    EXPECT_NEAR(glm::length(shark.position()), 0.0f, 1e-5f);

    stick.set_stick(0.0f, 1.0f);
    frames(kOneSecond);
    // The first half left it facing +X, so a second at full tilt covers 8.5 units along x and none
    // along z.
    EXPECT_NEAR(shark.position().x, 8.5f, 1e-3f);
    EXPECT_NEAR(shark.position().z, 0.0f, 1e-3f);

    stick.set_stick(-0.5f, -0.5f);
    frames(kOneSecond);
    // Half tilt to the left turns at 45 degrees a second, so 90 goes back to 45.
    EXPECT_NEAR(yaw_degrees(), 45.0f, 0.05f);
}

TEST_F(VirtualJoystickTest, InputAxesDriveItWhileTheStickIsIdle) {
    input.press("d");
    input.press("w");
    frames(kOneSecond);
    EXPECT_GT(yaw_degrees(), 89.0f);
    EXPECT_GT(shark.position().x, 0.0f);  // moved forward while turning right

    stick.set_stick(0.0f, 0.0f);  // an active centred stick wins over the keys
    const Vec3 at = shark.position();
    frames(5);
    EXPECT_EQ(shark.position(), at);
    // Releasing differs from centring: it makes the stick idle, and the keys that are still held
    // take over again.
    stick.release_stick();
    frames(1);
    EXPECT_NE(shark.position(), at);
}

TEST_F(VirtualJoystickTest, MovesHorizontallyWhenPitched) {
    // This pitch leaves the forward vector with a horizontal length of cos 60 = 0.5. Dropping its
    // y without restoring the length would cover 4.25 units instead of 8.5, so the heading must be
    // normalised after it is flattened.
    shark.set_rotation(glm::angleAxis(glm::radians(60.0f), Vec3(1, 0, 0)));  // nose down
    stick.set_stick(0.0f, 1.0f);
    frames(kOneSecond);
    EXPECT_NEAR(shark.position().y, 0.0f, 1e-5f);
    EXPECT_NEAR(shark.position().z, 8.5f, 1e-3f);
}

TEST_F(VirtualJoystickTest, MovesThroughTheCharacterMover) {
    auto& mover = shark.add<CharacterMover>();
    stick.set_stick(0.0f, 1.0f);
    frames(1);
    // One step covers 8.5 * 0.02 = 0.17 units, and the mover reports the same move as a velocity.
    EXPECT_NEAR(shark.position().z, 8.5f * kDt, 1e-4f);
    EXPECT_NEAR(mover.velocity().z, 8.5f, 1e-2f);
}

TEST_F(VirtualJoystickTest, NothingMovesAtTimeScaleZero) {
    stick.set_stick(1.0f, 1.0f);
    // Turning and moving both go by scaled time, so full tilt has no effect during a pause.
    engine.set_time_scale(0.0f);
    frames(10);
    EXPECT_EQ(shark.position(), Vec3(0.0f));
    EXPECT_NEAR(yaw_degrees(), 0.0f, 1e-6f);
}

TEST_F(VirtualJoystickTest, PointerGrabsTheStickInsideItsCircle) {
    const Vec3 c = stick.screen_center;
    const float r = stick.screen_radius;
    // Screen y grows downwards, so a pointer above the centre has a negative offset but gives a
    // positive axisY.
    input.set_pointer(c + Vec3(0.0f, -0.5f * r, 0.0f));  // half way up the stick
    input.set_pointer_button(true);
    frames(1);
    EXPECT_TRUE(stick.stick_active());
    EXPECT_NEAR(stick.axisY.value, 0.5f, 1e-5f);
    EXPECT_NEAR(stick.axisX.value, 0.0f, 1e-5f);

    // Once grabbed, the stick keeps following outside its circle; 3 radii to the right is cut to
    // 1.
    input.set_pointer(c + Vec3(3.0f * r, 0.0f, 0.0f));  // dragged far out to the right
    frames(1);
    EXPECT_NEAR(stick.axisX.value, 1.0f, 1e-5f);
    EXPECT_NEAR(stick.axisY.value, 0.0f, 1e-5f);

    // An offset of (r, r) is about 1.41 radii long, so it is scaled back to about 0.71 on each
    // axis. Clamping the axes one by one would leave diagonals faster than straight tilt.
    input.set_pointer(c + Vec3(r, r, 0.0f));  // down-right: clamped to the unit disc
    frames(1);
    EXPECT_NEAR(std::hypot(stick.axisX.value, stick.axisY.value), 1.0f, 1e-5f);
    EXPECT_LT(stick.axisY.value, 0.0f);

    input.set_pointer_button(false);
    frames(1);
    EXPECT_FALSE(stick.stick_active());
    // The pointer is still off centre, but with the button up it must not steer.
    const Vec3 at = shark.position();
    frames(5);
    EXPECT_EQ(shark.position(), at);
}

TEST_F(VirtualJoystickTest, PointerOutsideTheCircleIsIgnored) {
    // A press at 1.1 radii misses the circle, and holding the button there for further frames does
    // not grab the stick.
    input.set_pointer(stick.screen_center + Vec3(stick.screen_radius * 1.1f, 0.0f, 0.0f));
    input.set_pointer_button(true);
    frames(3);
    EXPECT_FALSE(stick.stick_active());
    EXPECT_EQ(shark.position(), Vec3(0.0f));
}

}  // namespace
}  // namespace fintide
