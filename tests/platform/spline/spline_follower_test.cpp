/*
 * Moves a fish along a path by stepping a real engine in fixed ticks, then checks its place,
 * heading and distance. The fixture supplies a straight path with a follower on it; tests that
 * need another shape set new points and then hand the spline to the follower again. Timing is
 * counted in frames: at speed 4, a tick of 0.02 s moves the fish 0.08 units.
 */
#include "platform/spline/spline_follower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/engine.h"
#include "platform/spline/spline.h"

namespace fintide {
namespace {

constexpr float kDt = 0.02f;

class SplineFollowerTest : public ::testing::Test {
protected:
    // The references below are initialised in declaration order, so the engine must stay first and
    // each object must come before the component added to it.
    Engine engine;
    Object& path_object = engine.create_object("path");
    Spline& path = path_object.add<Spline>();
    Object& fish = engine.create_object("fish");
    SplineFollower& follower = fish.add<SplineFollower>();

    void SetUp() override {
        // A straight run of 10 along +X.
        path.set_points({{0, 0, 0}, {10, 0, 0}}, false);
        follower.set_spline(path_object.get_ref<Spline>());
        follower.speed = 4.0f;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.step(kDt);
        }
    }
};

TEST_F(SplineFollowerTest, EvenSpeedAlongACurvedPath) {
    // A wavy path with tight and wide bends: a follower by parameter would rush and crawl.
    path.set_points({{0, 0, 0}, {3, 0, 6}, {4, 0, 7}, {12, 0, 0}, {13, 0, 1}, {30, 0, 4}}, false);
    follower.set_spline(path_object.get_ref<Spline>());
    follower.speed = 5.0f;
    frames(1);
    Vec3 last = fish.position();
    const int per_second = static_cast<int>(std::lround(1.0f / kDt));
    // Stops once less than a full second of travel is left; a second that ran into the end would
    // measure the end mode instead of the speed.
    while (follower.distance() + follower.speed < path.length()) {
        float travelled = 0.0f;
        for (int i = 0; i < per_second; ++i) {
            frames(1);
            // Sums straight steps between frames, which cut the bends slightly; the 5% margin,
            // 0.25 at speed 5, leaves room for that.
            travelled += glm::length(fish.position() - last);
            last = fish.position();
        }
        EXPECT_NEAR(travelled, follower.speed, 0.05f * follower.speed)
            << "at distance " << follower.distance();
    }
}

TEST_F(SplineFollowerTest, FacesTheDirectionOfTravel) {
    path.set_points({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}}, false);
    follower.set_spline(path_object.get_ref<Spline>());
    frames(10);
    const Vec3 tangent = path.tangent_at(follower.distance());
    EXPECT_GT(glm::dot(fish.forward(), tangent), 0.999f);
    EXPECT_GT(fish.up().y, 0.99f);  // no roll on a flat path
}

TEST_F(SplineFollowerTest, EndModes) {
    struct Case {
        SplineEnd end;
        int frames;       // 3 s at 4/s on a path of 10: 2 past the end
        float distance;   // where it is then
        float heading_x;  // its forward along X
        bool finished;
    };
    // At 0.08 a frame, 150 frames cover 12 units: loop wraps to 2, ping_pong turns at 10 and is
    // back at 8, stop stays at 10. 275 frames cover 22: ten out, ten back and two out again.
    const std::vector<Case> cases = {
        {SplineEnd::loop, 150, 2.0f, 1.0f, false},
        {SplineEnd::ping_pong, 150, 8.0f, -1.0f, false},
        {SplineEnd::ping_pong, 275, 2.0f, 1.0f, false},  // back, then out again
        {SplineEnd::stop, 150, 10.0f, 1.0f, true},
    };
    for (const Case& c : cases) {
        Engine e;
        Object& p = e.create_object("path");
        p.add<Spline>().set_points({{0, 0, 0}, {10, 0, 0}}, false);
        Object& f = e.create_object("fish");
        auto& follow = f.add<SplineFollower>();
        follow.speed = 4.0f;
        follow.end = c.end;
        follow.set_spline(p.get_ref<Spline>());
        for (int i = 0; i < c.frames; ++i) {
            e.step(kDt);
        }
        const int mode = static_cast<int>(c.end);
        EXPECT_NEAR(follow.distance(), c.distance, 1e-2f) << "mode " << mode;
        EXPECT_NEAR(f.position().x, c.distance, 1e-2f) << "mode " << mode;
        EXPECT_NEAR(f.forward().x, c.heading_x, 1e-3f) << "mode " << mode;
        EXPECT_EQ(follow.finished(), c.finished) << "mode " << mode;
    }
}

TEST_F(SplineFollowerTest, StopHoldsAtTheEnd) {
    follower.end = SplineEnd::stop;
    // 200 frames would cover 16 units, well past the end at 10.
    frames(200);
    EXPECT_TRUE(follower.finished());
    EXPECT_NEAR(fish.position().x, 10.0f, 1e-3f);
    frames(10);
    EXPECT_NEAR(fish.position().x, 10.0f, 1e-3f);
}

TEST_F(SplineFollowerTest, ReassignWhileRunningRestartsOnTheNewPath) {
    follower.end = SplineEnd::stop;
    frames(200);
    ASSERT_TRUE(follower.finished());

    Object& other = engine.create_object("other");
    other.set_position({0, 0, 50});
    other.add<Spline>().set_points({{0, 0, 0}, {0, 0, 10}}, false);
    follower.set_spline(other.get_ref<Spline>());
    // Checked before the next step, because set_spline itself must reset the distance and the
    // finished flag.
    EXPECT_EQ(follower.distance(), 0.0f);
    EXPECT_FALSE(follower.finished());
    frames(1);
    EXPECT_NEAR(follower.distance(), 4.0f * kDt, 1e-4f);
    // The points are local to their object, which stands at z = 50, so one frame ends at 50.08 in
    // the world.
    EXPECT_NEAR(glm::length(fish.position() - Vec3(0, 0, 50.0f + 4.0f * kDt)), 0.0f, 1e-3f);
    EXPECT_GT(fish.forward().z, 0.999f);
}

TEST_F(SplineFollowerTest, ClosedLoopKeepsGoingWithoutAJump) {
    path.set_points({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, true);
    follower.set_spline(path_object.get_ref<Spline>());
    frames(1);
    Vec3 last = fish.position();
    // Two and a half laps take the fish across the seam twice. A jump there would be longer than
    // the 0.08 that one frame allows, plus 1% for rounding.
    const int laps_frames = static_cast<int>(2.5f * path.length() / (follower.speed * kDt));
    for (int i = 0; i < laps_frames; ++i) {
        frames(1);
        ASSERT_LE(glm::length(fish.position() - last), follower.speed * kDt * 1.01f) << i;
        last = fish.position();
    }
}

TEST_F(SplineFollowerTest, WithoutASplineNothingMoves) {
    follower.set_spline(nullptr);
    fish.set_position({1, 2, 3});
    frames(10);
    EXPECT_EQ(fish.position(), Vec3(1, 2, 3));

    // A destroyed spline is the same as none.
    follower.set_spline(path_object.get_ref<Spline>());
    frames(1);
    const Vec3 at = fish.position();
    engine.destroy(path_object);
    frames(10);
    EXPECT_EQ(fish.position(), at);
}

TEST_F(SplineFollowerTest, TimeScaleZeroHoldsIt) {
    // Five frames first, so the distance being held is about 0.4 and not the starting 0.
    frames(5);
    const float at = follower.distance();
    engine.set_time_scale(0.0f);
    frames(10);
    EXPECT_EQ(follower.distance(), at);
}

}  // namespace
}  // namespace fintide
