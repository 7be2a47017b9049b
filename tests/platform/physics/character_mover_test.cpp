/*
 * Moves a capsule through terrain, boxes, triggers and its own colliders, and checks where it
 * stops, which flags come back and whether it counts as grounded. Each move() is resolved within
 * the call, so no step() is needed; only velocity() depends on a frame having run. Expected
 * positions are those of the object at the capsule's centre: 1 above the ground, 1 below a
 * ceiling, 0.5 from a wall.
 */
#include "platform/physics/character_mover.h"

#include <cmath>

#include "physics_fixture.h"

namespace fintide::test {
namespace {

// move() returns its flags as a plain byte, so the scoped enum values are cast once here for
// masking with &.
constexpr std::uint8_t kBelow = static_cast<std::uint8_t>(CharacterMover::CollisionFlags::below);
constexpr std::uint8_t kSides = static_cast<std::uint8_t>(CharacterMover::CollisionFlags::sides);
constexpr std::uint8_t kAbove = static_cast<std::uint8_t>(CharacterMover::CollisionFlags::above);

class MoverTest : public PhysicsFixture {
protected:
    // A capsule 2 tall, radius 0.5, centred on its object: its bottom is 1 below.
    CharacterMover& mover_at(Vec3 position) {
        Object& o = make("shark", position);
        return o.add<CharacterMover>();
    }
    // The object sits at a corner of its terrain, so -5000 with a size of 10000 centres the ground
    // on the world origin. The height function is given world x and z.
    void ground(TerrainCollider::HeightFunction height) {
        Object& t = make("seabed", {-5000.0f, 0.0f, -5000.0f});
        terrain(t, std::move(height)).size = {10000.0f, 500.0f, 10000.0f};
    }
    // The position is the box's centre and the size its full extent. The object is returned so
    // that a test can turn it or disable its collider.
    Object& wall(Vec3 position, Vec3 size) {
        Object& w = make("wall", position);
        box(w, size, false);
        return w;
    }
};

struct FallCase {
    const char* name;
    float drop;
    float ground_y;
};

class MoverFall : public MoverTest, public ::testing::WithParamInterface<FallCase> {};

// The whole drop is a single move, so a mover that only tested its end position would pass
// through. The gentle case is the tight one: the bottom starts at 9 and a drop of 9.05 would end
// at -0.05, just under ground at about -0.009.
TEST_P(MoverFall, StopsOnTheTerrainAtAnySpeed) {
    const FallCase& c = GetParam();
    ground([&](float x, float z) { return c.ground_y + 0.1f * std::sin(x) * std::cos(z); });
    auto& mover = mover_at({3.0f, 10.0f, 4.0f});
    const std::uint8_t flags = mover.move({0.0f, -c.drop, 0.0f});
    const float expected_ground = c.ground_y + 0.1f * std::sin(3.0f) * std::cos(4.0f);
    EXPECT_NEAR(mover.object().position().y - 1.0f, expected_ground, 1e-3f);
    EXPECT_TRUE(mover.is_grounded());
    EXPECT_TRUE(flags & kBelow);
}

INSTANTIATE_TEST_SUITE_P(Speeds, MoverFall,
                         ::testing::Values(FallCase{"gentle", 9.05f, 0.0f},
                                           FallCase{"ten_thousand", 10000.0f, 0.0f},
                                           FallCase{"far_below_origin", 1e6f, -200.0f}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(MoverTest, GroundedOnlyWhileResting) {
    ground([](float, float) { return -100.0f; });
    auto& mover = mover_at({0.0f, 0.0f, 0.0f});
    // Mid-water: sinking freely touches nothing.
    EXPECT_EQ(mover.move({1.0f, -0.1f, 0.0f}), 0);
    EXPECT_FALSE(mover.is_grounded());
    // The bottom starts at -1.1 and would end far below the seabed at -100, so this move ends
    // resting on it; the next one lifts clear and clears the grounded state.
    mover.move({0.0f, -500.0f, 0.0f});
    EXPECT_TRUE(mover.is_grounded());
    mover.move({0.0f, 3.0f, 0.0f});
    EXPECT_FALSE(mover.is_grounded());
}

TEST_F(MoverTest, WalkingUpAHillIsLiftedOntoIt) {
    ground([](float x, float) { return x > 0.0f ? x * 0.5f : 0.0f; });
    auto& mover = mover_at({0.0f, 1.0f, 0.0f});
    const std::uint8_t flags = mover.move({4.0f, 0.0f, 0.0f});
    // The ground at x = 4 is 2 high and the centre rides 1 above it. The move itself has no
    // vertical part, so all the lift comes from the terrain.
    EXPECT_NEAR(mover.object().position().y, 3.0f, 1e-4f);
    EXPECT_TRUE(flags & kBelow);
}

TEST_F(MoverTest, SlidesAlongAWallItRunsInto) {
    wall({2.0f, 0.0f, 0.0f}, {1.0f, 10.0f, 40.0f});  // face at x = 1.5
    auto& mover = mover_at({0.0f, 0.0f, 0.0f});
    const std::uint8_t flags = mover.move({5.0f, 0.0f, 3.0f});
    const Vec3 p = mover.object().position();
    // The face at 1.5 less the radius of 0.5 stops the centre at x = 1; the tolerance of 0.02
    // allows a small gap.
    EXPECT_NEAR(p.x, 1.0f, 0.02f);
    EXPECT_NEAR(p.z, 3.0f, 1e-3f) << "the part along the wall is kept";
    EXPECT_TRUE(flags & kSides);
    EXPECT_FALSE(mover.is_grounded());
}

TEST_F(MoverTest, SlidesAlongATurnedWall) {
    Object& w = wall({0.0f, 0.0f, 5.0f}, {40.0f, 10.0f, 1.0f});
    w.set_rotation(glm::angleAxis(glm::radians(30.0f), Vec3(0.0f, 1.0f, 0.0f)));
    auto& mover = mover_at({0.0f, 0.0f, 0.0f});
    mover.move({0.0f, 0.0f, 20.0f});
    // Never inside the wall: the capsule's core stays a radius from it.
    auto* wall_box = w.get<BoxCollider>();
    const Vec3 p = mover.object().position();
    const Vec3 q = wall_box->closest_point(p);
    // The centre is level with the wall, so its distance to the box is that of the capsule's
    // upright axis. Had it ended inside, closest_point() would give the point itself and the
    // distance would be 0.
    EXPECT_GE(glm::length(p - q), 0.5f - 0.02f);
    EXPECT_GT(std::abs(p.x), 1.0f) << "it slid sideways along the turned face";
}

struct ThinCase {
    const char* name;
    Vec3 displacement;
};

class MoverThinBox : public MoverTest, public ::testing::WithParamInterface<ThinCase> {};

TEST_P(MoverThinBox, CannotPassAThinBoxAtHighSpeed) {
    // A 5 cm sheet across the path, 5 units ahead along the move's direction.
    const Vec3 d = GetParam().displacement;
    const Vec3 dir = glm::normalize(d);
    Object& sheet = make("sheet", dir * 5.0f);
    Vec3 size{30.0f};
    for (int i = 0; i < 3; ++i) {
        // Each direction runs along one axis, so exactly one component passes 0.5 and that side
        // becomes thin. For "down" the size is 30 × 0.05 × 30.
        if (std::abs(dir[i]) > 0.5f) {
            size[i] = 0.05f;
        }
    }
    box(sheet, size, false);
    auto& mover = mover_at({0.0f, 0.0f, 0.0f});
    mover.move(d);
    // Progress is measured along the direction of travel, so one check serves every sign and axis:
    // for "down" the sheet is at y = -5 and a centre at y = -4 gives 4.
    EXPECT_LT(glm::dot(mover.object().position(), dir), 5.0f);
}

INSTANTIATE_TEST_SUITE_P(Directions, MoverThinBox,
                         ::testing::Values(ThinCase{"across", {1000.0f, 0.0f, 0.0f}},
                                           ThinCase{"down", {0.0f, -10000.0f, 0.0f}},
                                           ThinCase{"up", {0.0f, 10000.0f, 0.0f}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(MoverTest, LandsOnTopOfASolidAndHitsCeilings) {
    wall({0.0f, -3.0f, 0.0f}, {10.0f, 1.0f, 10.0f});  // top at -2.5
    auto& mover = mover_at({0.0f, 0.0f, 0.0f});
    std::uint8_t flags = mover.move({0.0f, -50.0f, 0.0f});
    EXPECT_NEAR(mover.object().position().y, -1.5f, 0.02f);
    EXPECT_TRUE(mover.is_grounded());
    EXPECT_TRUE(flags & kBelow);

    // Added only after the landing: at its starting height the capsule's top was at 1, already
    // inside this box. From -1.5 it can rise until its top meets 0.5, which puts the centre at
    // -0.5.
    wall({0.0f, 1.0f, 0.0f}, {10.0f, 1.0f, 10.0f});  // underside at 0.5
    flags = mover.move({0.0f, 5.0f, 0.0f});
    EXPECT_NEAR(mover.object().position().y, -0.5f, 0.02f);
    EXPECT_TRUE(flags & kAbove);
    EXPECT_FALSE(mover.is_grounded());
}

TEST_F(MoverTest, TriggersAndItsOwnCollidersDoNotBlock) {
    auto& mover = mover_at({0.0f, 0.0f, 0.0f});
    sphere(mover.object(), 1.0f, false);  // its own body
    Object& jaw = make("jaw", {0.0f, 0.0f, 1.0f});
    // Parenting is what exempts the jaw. It is a solid box overlapping the capsule from the start,
    // and would otherwise count as an obstacle.
    jaw.set_parent(&mover.object());
    box(jaw, Vec3(1.0f), false);  // a child part
    Object& trigger = make("trigger", {3.0f, 0.0f, 0.0f});
    box(trigger, {1.0f, 10.0f, 10.0f}, true);
    const std::uint8_t flags = mover.move({6.0f, 0.0f, 0.0f});
    EXPECT_EQ(flags, 0);
    EXPECT_FLOAT_EQ(mover.object().position().x, 6.0f);
}

TEST_F(MoverTest, DisabledSolidsDoNotBlock) {
    Object& w = wall({2.0f, 0.0f, 0.0f}, {1.0f, 10.0f, 10.0f});
    w.get<BoxCollider>()->set_enabled(false);
    auto& mover = mover_at({0.0f, 0.0f, 0.0f});
    mover.move({5.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(mover.object().position().x, 5.0f);
}

TEST_F(MoverTest, VelocityIsTheDistanceMovedPerSecondOfFrame) {
    wall({2.0f, 0.0f, 0.0f}, {1.0f, 10.0f, 10.0f});
    auto& mover = mover_at({0.0f, 0.0f, 0.0f});
    mover.move({0.5f, 0.0f, 0.0f});
    EXPECT_EQ(mover.velocity(), Vec3(0.0f)) << "no frame has run: no frame time";
    // Gives the engine a frame time to divide by; before it velocity() reports zero even though
    // the mover has moved.
    step();
    mover.move({5.0f, 0.0f, 0.0f});  // stopped after 0.5 by the wall
    // Only the 0.5 really covered counts, not the 5 asked for: 0.5 / 0.02 = 25 per second. A gap
    // of 0.02 at the wall would shift that by 1, hence the wide tolerance.
    EXPECT_NEAR(mover.velocity().x, 0.5f / GameTime::fixed_delta, 1.0f);
}

TEST_F(MoverTest, NonFiniteMoveIsIgnored) {
    auto& mover = mover_at({1.0f, 2.0f, 3.0f});
    EXPECT_EQ(mover.move({std::nanf(""), 0.0f, 0.0f}), 0);
    EXPECT_EQ(mover.object().position(), Vec3(1.0f, 2.0f, 3.0f));
}

// Uses a bare engine instead of the fixture, so no PhysicsWorld is registered. With nothing to
// collide with, the full displacement is applied and no flag is set.
TEST(MoverWithoutWorld, JustMoves) {
    Engine engine;
    Object& o = engine.create_object("lone");
    auto& mover = o.add<CharacterMover>();
    EXPECT_EQ(mover.move({1.0f, -1000.0f, 2.0f}), 0);
    EXPECT_EQ(o.position(), Vec3(1.0f, -1000.0f, 2.0f));
    EXPECT_FALSE(mover.is_grounded());
}

}  // namespace
}  // namespace fintide::test
