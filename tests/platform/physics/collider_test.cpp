/*
 * Checks collider geometry directly, without stepping the engine: which pairs of shapes overlap,
 * and where centres, bounds, segments and terrain points lie in the world. The overlap table
 * describes each shape as plain data, build() turns it into an object with a collider, and one
 * test body runs over all rows. Rotation and scale come from the object, so the placement tests
 * check that both reach the collider's world shape.
 */
#include "platform/physics/collider.h"

#include "physics_fixture.h"

namespace fintide::test {
namespace {

struct Shape {
    ColliderShape kind;
    Vec3 position;
    Vec3 dims;              // sphere: radius; capsule: radius, height; box: size
    float turn_deg = 0.0f;  // about +Y
    float scale = 1.0f;
};

struct OverlapCase {
    const char* name;
    Shape a;
    Shape b;
    bool overlap;
};

class ColliderOverlap : public PhysicsFixture, public ::testing::WithParamInterface<OverlapCase> {
protected:
    // Rotation and scale go on the object, while the dimensions stay unscaled on the collider. All
    // shapes are made triggers, which has no bearing on colliders_overlap(): it looks at shape
    // alone.
    Collider& build(const Shape& s) {
        Object& o = make("o", s.position);
        o.set_rotation(glm::angleAxis(glm::radians(s.turn_deg), Vec3(0.0f, 1.0f, 0.0f)));
        o.set_local_scale(Vec3(s.scale));
        switch (s.kind) {
            case ColliderShape::sphere:
                return sphere(o, s.dims.x, true);
            case ColliderShape::capsule:
                return capsule(o, s.dims.x, s.dims.y, true);
            case ColliderShape::box:
                return box(o, s.dims, true);
            // Terrain leaves the switch and is built by the final return, flat at height 0 and
            // without using dims.
            case ColliderShape::terrain:
                break;
        }
        return terrain(o, [](float, float) { return 0.0f; });
    }
};

TEST_P(ColliderOverlap, MatchesTheShapes) {
    Collider& a = build(GetParam().a);
    Collider& b = build(GetParam().b);
    EXPECT_EQ(colliders_overlap(a, b), GetParam().overlap);
    // Asked in both orders because the two shapes may be of different kinds, and the answer must
    // not depend on which comes first.
    EXPECT_EQ(colliders_overlap(b, a), GetParam().overlap);
}

constexpr auto S = ColliderShape::sphere;
constexpr auto C = ColliderShape::capsule;
constexpr auto B = ColliderShape::box;

// Rows come close to the limit so that small errors flip them. A capsule of height 3 ends at 1.5:
// a sphere of radius 0.5 at 1.9 reaches down to 1.4 and overlaps, one at 2.1 reaches only 1.6. A
// box turned 45 degrees at x = 2.3 has its edge at 2.3 - 1.414 = 0.886, inside the other's face at
// 1; at 2.5 the edge is at 1.086 and misses. A sphere at (1.8, 1.8) is 1.13 from the corner (1,
// 1), though only 0.8 along each axis.
INSTANTIATE_TEST_SUITE_P(
    Pairs, ColliderOverlap,
    ::testing::Values(
        OverlapCase{
            "spheres_touching", {S, {0, 0, 0}, {1, 0, 0}}, {S, {1.99f, 0, 0}, {1, 0, 0}}, true},
        OverlapCase{
            "spheres_apart", {S, {0, 0, 0}, {1, 0, 0}}, {S, {2.01f, 0, 0}, {1, 0, 0}}, false},
        OverlapCase{"sphere_by_capsule_tip",
                    {S, {0, 1.9f, 0}, {0.5f, 0, 0}},
                    {C, {0, 0, 0}, {0.5f, 3, 0}},
                    true},
        OverlapCase{"sphere_past_capsule_tip",
                    {S, {0, 2.1f, 0}, {0.5f, 0, 0}},
                    {C, {0, 0, 0}, {0.5f, 3, 0}},
                    false},
        OverlapCase{"capsules_crossed",
                    {C, {0, 0, 0}, {0.2f, 4, 0}, 0},
                    {C, {0, 0, 0.39f}, {0.2f, 4, 0}, 90},
                    true},
        OverlapCase{"capsules_parallel_apart",
                    {C, {0, 0, 0}, {0.5f, 4, 0}},
                    {C, {1.01f, 0, 0}, {0.5f, 4, 0}},
                    false},
        OverlapCase{"sphere_near_box_face",
                    {S, {1.4f, 0, 0}, {0.5f, 0, 0}},
                    {B, {0, 0, 0}, {2, 2, 2}},
                    true},
        // A turned box: its corner reaches √2 along x, its face only 1.
        OverlapCase{"sphere_at_turned_box_corner",
                    {S, {1.8f, 0, 0}, {0.5f, 0, 0}},
                    {B, {0, 0, 0}, {2, 2, 2}, 45},
                    true},
        OverlapCase{"sphere_off_box_corner",
                    {S, {1.8f, 1.8f, 0}, {0.5f, 0, 0}},
                    {B, {0, 0, 0}, {2, 2, 2}, 0},
                    false},
        OverlapCase{"capsule_through_box",
                    {C, {0, 0, 0}, {0.1f, 10, 0}},
                    {B, {0, 0, 0}, {4, 0.1f, 4}},
                    true},
        OverlapCase{"capsule_beside_box",
                    {C, {2.15f, 0, 0}, {0.1f, 10, 0}},
                    {B, {0, 0, 0}, {4, 0.1f, 4}},
                    false},
        OverlapCase{
            "boxes_edge_on", {B, {0, 0, 0}, {2, 2, 2}}, {B, {2.3f, 0, 0}, {2, 2, 2}, 45}, true},
        OverlapCase{
            "boxes_apart", {B, {0, 0, 0}, {2, 2, 2}}, {B, {2.5f, 0, 0}, {2, 2, 2}, 45}, false},
        OverlapCase{"scaled_sphere_grows",
                    {S, {0, 0, 0}, {1, 0, 0}, 0, 3},
                    {S, {3.9f, 0, 0}, {1, 0, 0}},
                    true},
        OverlapCase{"scaled_box_grows",
                    {B, {0, 0, 0}, {1, 1, 1}, 0, 4},
                    {S, {2.4f, 0, 0}, {0.5f, 0, 0}},
                    true}),
    [](const auto& p) { return std::string(p.param.name); });

using ColliderPlacement = PhysicsFixture;

TEST_F(ColliderPlacement, CenterIsRotatedAndScaledWithTheObject) {
    Object& o = make("o", {10.0f, 0.0f, 0.0f});
    o.set_rotation(glm::angleAxis(glm::radians(90.0f), Vec3(0.0f, 1.0f, 0.0f)));
    o.set_local_scale(Vec3(2.0f));
    auto& s = sphere(o, 0.5f, false);
    s.center = {0.0f, 0.0f, 1.0f};  // local +Z turns to world +X
    // The offset of 1 is scaled to 2 before it is added to the object's x of 10.
    EXPECT_NEAR(s.world_center().x, 12.0f, 1e-5f);
    const Bounds b = s.bounds();
    EXPECT_NEAR(b.max.x - b.min.x, 2.0f, 1e-5f);

    auto& c = capsule(o, 0.5f, 3.0f, false);
    c.axis = CapsuleCollider::Axis::z;
    Vec3 p;
    Vec3 q;
    c.segment(p, q);
    // The absolute value is taken because the order of the two ends does not matter here.
    EXPECT_NEAR(std::abs(p.x - q.x), 4.0f, 1e-5f) << "inner segment (3 - 1) × scale 2, along x";
}

TEST_F(ColliderPlacement, TerrainHeightAndClosestPoint) {
    Object& o = make("t", {-10.0f, 5.0f, -10.0f});
    auto& t = terrain(o, [](float x, float) { return x; });
    t.size = {20.0f, 50.0f, 20.0f};
    // The function gets world x, not x from the terrain's corner, and its result is added to the
    // object's height: 2 + 5 = 7.
    EXPECT_FLOAT_EQ(t.height_at(2.0f, 0.0f), 7.0f);
    EXPECT_TRUE(t.contains_xz(9.0f, -9.0f));
    // The object marks the low corner, so a size of 20 from -10 covers x and z up to 10.
    EXPECT_FALSE(t.contains_xz(11.0f, 0.0f));
    EXPECT_EQ(t.closest_point({2.0f, 0.0f, 1.0f}), Vec3(2.0f, 0.0f, 1.0f)) << "below: inside";
    // A point above the ground is dropped straight down. On this 45 degree slope that is not the
    // nearest surface point, so the distance to it can exceed the true one.
    EXPECT_EQ(t.closest_point({2.0f, 20.0f, 1.0f}), Vec3(2.0f, 7.0f, 1.0f));
    Object& ball = make("ball", {2.0f, 7.4f, 0.0f});
    // The ball's bottom is at 6.9, just under the ground at 7.
    EXPECT_TRUE(colliders_overlap(t, sphere(ball, 0.5f, false)));
}

}  // namespace
}  // namespace fintide::test
