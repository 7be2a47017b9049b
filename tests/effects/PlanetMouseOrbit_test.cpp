/*
 * Drives an orbiting camera through simulated pointer and wheel axes and checks its angles, its
 * distance and that it faces the target. Tests assign the target themselves, since the fixture
 * leaves it unset, then set axes and step. The angle clamp is tested on its own, without an
 * engine.
 */
#include "effects/PlanetMouseOrbit.h"

#include <cmath>

#include "effects_fixture.h"

namespace fintide::test {
namespace {

struct ClampCase {
    float angle, min, max, want;
};

TEST(PlanetMouseOrbitClamp, FoldsOneTurnThenClamps) {
    const ClampCase cases[] = {
        {-400.0f, -20.0f, 80.0f, -20.0f},  // −400 → −40 → −20
        {-400.0f, -60.0f, 80.0f, -40.0f},
        {370.0f, -20.0f, 80.0f, 10.0f},
        {45.0f, -20.0f, 80.0f, 45.0f},
        {100.0f, -20.0f, 80.0f, 80.0f},
        {-360.0f, -400.0f, 400.0f, -360.0f},
        {50.0f, 80.0f, -20.0f, 50.0f},  // limits the wrong way round still hold it between
    };
    // A single turn is added or removed only beyond ±360, so 370 becomes 10 while -360 stays as it
    // is. Folding comes before clamping: clamping -400 first would give -60 in the second row, not
    // -40.
    for (const ClampCase& c : cases) {
        EXPECT_FLOAT_EQ(PlanetMouseOrbit::ClampAngle(c.angle, c.min, c.max), c.want)
            << c.angle << " in [" << c.min << ", " << c.max << "]";
    }
}

class OrbitTest : public EffectsFixture {
protected:
    // Members initialise in declaration order, so camera must stay above orbit, which is added to
    // it.
    Object& planet = make("planet", {5.0f, 1.0f, -3.0f});
    Object& camera = make("camera", {0.0f, 0.0f, -10.0f});
    PlanetMouseOrbit& orbit = camera.add<PlanetMouseOrbit>();

    void expect_on_orbit() {
        EXPECT_NEAR(glm::length(camera.position() - planet.position()), orbit.distance, 1e-3f);
        // It looks at the target.
        EXPECT_NEAR(
            glm::dot(camera.forward(), glm::normalize(planet.position() - camera.position())), 1.0f,
            1e-4f);
    }
};

TEST_F(OrbitTest, PitchStaysWithinTheLimitsWhateverThePointerDoesAndYawIsFree) {
    orbit.target = planet.ref();
    // A fixed seed keeps the wandering part repeatable.
    Random random(7);
    for (int i = 0; i < 300; ++i) {
        input.set_axis("Mouse X", 1.0f);
        // Hard against each limit first, then wandering.
        const float y = i < 100 ? 1.0f : i < 200 ? -1.0f : random.range_float(-1.0f, 1.0f);
        input.set_axis("Mouse Y", y);
        step();
        EXPECT_GE(orbit.pitch(), -20.0f);
        EXPECT_LE(orbit.pitch(), 80.0f);
        expect_on_orbit();
    }
    // 250 × 0.02 = 5 degrees a frame at full axis, with no limit.
    EXPECT_NEAR(orbit.yaw(), 1500.0f, 1e-1f);
}

TEST_F(OrbitTest, ZoomStepsAreProportionalToTheDistanceAndNeverPassTheTarget) {
    orbit.target = planet.ref();
    input.set_axis("Mouse ScrollWheel", 1.0f);
    step();
    // 10 − 1 × 0.02 × 25 × 10
    EXPECT_NEAR(orbit.distance, 5.0f, 1e-4f);
    // The step is half of the current distance, so the second one takes 2.5 from 5, not another 5.
    step();
    EXPECT_NEAR(orbit.distance, 2.5f, 1e-4f);
    expect_on_orbit();
    // A long frame (0.2 s: a step of 5 × the distance) once flung it through the planet.
    step_frames(engine, 1, 0.2f);
    // Unclamped, the long frame would give 2.5 - 5 × 2.5 = -10.
    EXPECT_GT(orbit.distance, 0.0f);
    input.set_axis("Mouse ScrollWheel", -1.0f);
    step();
    // Zooming out must still work from the nearest point: steps scale with the distance, so a
    // distance of 0 could never grow again.
    EXPECT_GT(orbit.distance, PlanetMouseOrbit::kMinDistance);
}

TEST_F(OrbitTest, StartsFromItsOwnSignedPitchAndDoesNothingWithoutATarget) {
    // Looking 10 degrees up: a pitch of −10 inside the limits, not 350 snapped to 80.
    camera.set_rotation(glm::angleAxis(glm::radians(30.0f), Vec3(0, 1, 0)) *
                        glm::angleAxis(glm::radians(-10.0f), Vec3(1, 0, 0)));
    // With no target this step leaves the position alone, yet the starting angles are already
    // readable.
    step();
    EXPECT_EQ(camera.position(), Vec3(0.0f, 0.0f, -10.0f));
    EXPECT_NEAR(orbit.pitch(), -10.0f, 1e-3f);
    EXPECT_NEAR(orbit.yaw(), 30.0f, 1e-3f);
    orbit.target = planet.ref();
    step();
    EXPECT_NEAR(orbit.pitch(), -10.0f, 1e-3f);
    expect_on_orbit();
    engine.destroy(planet);
    step();
    // The position is sampled one step after the target's removal, so the comparison covers a
    // frame that runs wholly without it.
    const Vec3 left = camera.position();
    step();
    EXPECT_EQ(camera.position(), left);
}

}  // namespace
}  // namespace fintide::test
