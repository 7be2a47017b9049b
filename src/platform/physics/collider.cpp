#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/object.h"
#include "platform/physics/shape_math.h"

namespace fintide {

float Bounds::ray_entry(Vec3 origin, Vec3 dir) const {
    float t0 = 0.0f;
    float t1 = std::numeric_limits<float>::max();
    for (int i = 0; i < 3; ++i) {
        if (std::abs(dir[i]) < 1e-6f) {
            if (origin[i] < min[i] || origin[i] > max[i]) {
                return -1.0f;
            }
            continue;
        }
        float a = (min[i] - origin[i]) / dir[i];
        float c = (max[i] - origin[i]) / dir[i];
        if (a > c) {
            std::swap(a, c);
        }
        t0 = std::max(t0, a);
        t1 = std::min(t1, c);
        if (t0 > t1) {
            return -1.0f;
        }
    }
    return t0;
}

using shape_math::Obb;

namespace {

Obb obb_of(const BoxCollider& box) {
    return {box.world_center(), box.world_rotation(), box.half_extents()};
}

// A point shape: sphere (a == b) or capsule, with its world radius.
struct Round {
    Vec3 a;
    Vec3 b;
    float radius;
};

// Accepts only shapes that pass is_round: whatever is not a sphere is cast to a capsule unchecked.
// A sphere becomes a segment of zero length.
Round round_of(const Collider& c) {
    if (c.shape() == ColliderShape::sphere) {
        const auto& s = static_cast<const SphereCollider&>(c);
        const Vec3 p = s.world_center();
        return {p, p, s.world_radius()};
    }
    const auto& cap = static_cast<const CapsuleCollider&>(c);
    Round r{};
    cap.segment(r.a, r.b);
    r.radius = cap.world_radius();
    return r;
}

bool is_round(const Collider& c) {
    return c.shape() == ColliderShape::sphere || c.shape() == ColliderShape::capsule;
}

// Whether any part of `c` lies below the terrain's surface. Compares the shape's lowest
// point with the ground at the shape's centre, which suits gentle height fields.
bool below_terrain(const TerrainCollider& terrain, const Collider& c) {
    const Bounds tb = terrain.bounds();
    const Bounds cb = c.bounds();
    if (!tb.overlaps(cb)) {
        return false;
    }
    // A shape may straddle the terrain's edge with its centre outside; clamping keeps the height
    // sample within the rectangle.
    const Vec3 p = glm::clamp(cb.center(), tb.min, tb.max);
    // With ground at 3, a sphere of radius 0.5 centred at 3.4 reaches down to 2.9 and overlaps.
    // Just touching counts too.
    return cb.min.y <= terrain.height_at(p.x, p.z);
}

Bounds bounds_of_points(Vec3 a, Vec3 b, Vec3 extent) {
    return {glm::min(a, b) - extent, glm::max(a, b) + extent};
}

}  // namespace

Vec3 Collider::world_center() const {
    const Object& o = object();
    // The offset is scaled per axis before it is rotated: center (1, 0, 0) under scale (2, 1, 1)
    // lands 2 units along the object's turned x axis.
    return o.position() + o.rotation() * (center * o.local_scale());
}

float Collider::world_scale() const {
    // One factor for all directions keeps spheres and capsules round under uneven scale: (1, -3,
    // 2) gives 3.
    return shape_math::max_abs(object().local_scale());
}

// ---- sphere ------------------------------------------------------------------------------

Bounds SphereCollider::bounds() const {
    const Vec3 c = world_center();
    return bounds_of_points(c, c, Vec3(world_radius()));
}

Vec3 SphereCollider::closest_point(Vec3 p) const {
    const Vec3 c = world_center();
    const Vec3 d = p - c;
    const float len = glm::length(d);
    const float r = world_radius();
    // For a radius of zero or more, a point exactly at the centre takes the first branch, so the
    // division never sees a zero length.
    return len <= r ? p : c + d * (r / len);
}

// ---- capsule -----------------------------------------------------------------------------

void CapsuleCollider::segment(Vec3& a, Vec3& b) const {
    const Object& o = object();
    const float s = world_scale();
    Vec3 local_axis{0.0f, 1.0f, 0.0f};
    if (axis == Axis::x) {
        local_axis = {1.0f, 0.0f, 0.0f};
    } else if (axis == Axis::z) {
        local_axis = {0.0f, 0.0f, 1.0f};
    }
    // Height includes both caps, so a radius comes off each end: height 2 and radius 0.5 leave 0.5
    // before scaling. A height under two radii clamps to 0, and both end points meet at the
    // centre.
    const float half = glm::max(height * 0.5f - radius, 0.0f) * s;
    const Vec3 c = world_center();
    const Vec3 dir = o.rotation() * local_axis;
    a = c - dir * half;
    b = c + dir * half;
}

Bounds CapsuleCollider::bounds() const {
    Vec3 a;
    Vec3 b;
    segment(a, b);
    return bounds_of_points(a, b, Vec3(world_radius()));
}

Vec3 CapsuleCollider::closest_point(Vec3 p) const {
    Vec3 a;
    Vec3 b;
    segment(a, b);
    const Vec3 q = shape_math::closest_on_segment(a, b, p);
    const Vec3 d = p - q;
    const float len = glm::length(d);
    const float r = world_radius();
    return len <= r ? p : q + d * (r / len);
}

// ---- box ---------------------------------------------------------------------------------

Vec3 BoxCollider::half_extents() const {
    // Scaled per axis, unlike the round shapes; the absolute value keeps the extents non-negative
    // under a mirroring scale.
    return glm::abs(size * object().local_scale()) * 0.5f;
}

Quat BoxCollider::world_rotation() const {
    return object().rotation();
}

Bounds BoxCollider::bounds() const {
    const Obb box = obb_of(*this);
    const glm::mat3 m = glm::mat3_cast(box.rotation);
    // Each world axis reaches as far as the box's axes project onto it.
    Vec3 extent{0.0f};
    for (int axis = 0; axis < 3; ++axis) {
        // m[axis] is a column: the box's own axis in world space. A unit cube turned 45 degrees
        // about y reaches about 0.707 along x and z, and still 0.5 along y.
        extent += glm::abs(m[axis]) * box.half[axis];
    }
    return {box.center - extent, box.center + extent};
}

Vec3 BoxCollider::closest_point(Vec3 p) const {
    return obb_of(*this).closest_point(p);
}

// ---- terrain -----------------------------------------------------------------------------

namespace {
// The terrain methods start from this point, not from world_center(), so the object's rotation and
// scale leave the field unchanged.
Vec3 terrain_origin(const TerrainCollider& t) {
    return t.object().position() + t.center;
}
}  // namespace

float TerrainCollider::height_at(float x, float z) const {
    const float base = terrain_origin(*this).y;
    // The function gets world coordinates, not offsets from the origin. Calling an empty
    // std::function would throw, hence the flat fallback.
    return height ? base + height(x, z) : base;
}

bool TerrainCollider::contains_xz(float x, float z) const {
    const Vec3 o = terrain_origin(*this);
    return x >= o.x && x <= o.x + size.x && z >= o.z && z <= o.z + size.z;
}

Bounds TerrainCollider::bounds() const {
    const Vec3 o = terrain_origin(*this);
    // The field may dip below its origin; `size.y` bounds it on both sides.
    return {{o.x, o.y - size.y, o.z}, {o.x + size.x, o.y + size.y, o.z + size.z}};
}

Vec3 TerrainCollider::closest_point(Vec3 p) const {
    const Vec3 o = terrain_origin(*this);
    const float x = glm::clamp(p.x, o.x, o.x + size.x);
    const float z = glm::clamp(p.z, o.z, o.z + size.z);
    const float ground = height_at(x, z);
    // Clamping returns an in-range value unchanged, so exact equality here means p is over the
    // rectangle.
    if (x == p.x && z == p.z && p.y <= ground) {
        return p;
    }
    return {x, ground, z};
}

// ---- overlap -----------------------------------------------------------------------------

bool colliders_overlap(const Collider& a, const Collider& b) {
    // Terrain must be ruled out first, because the casts further down assume spheres, capsules and
    // boxes.
    if (a.shape() == ColliderShape::terrain || b.shape() == ColliderShape::terrain) {
        if (a.shape() == ColliderShape::terrain && b.shape() == ColliderShape::terrain) {
            return false;  // two height fields have no volume to share
        }
        const bool a_is_terrain = a.shape() == ColliderShape::terrain;
        const auto& terrain = static_cast<const TerrainCollider&>(a_is_terrain ? a : b);
        return below_terrain(terrain, a_is_terrain ? b : a);
    }
    if (is_round(a) && is_round(b)) {
        const Round ra = round_of(a);
        const Round rb = round_of(b);
        Vec3 p;
        Vec3 q;
        shape_math::closest_between_segments(ra.a, ra.b, rb.a, rb.b, p, q);
        const float reach = ra.radius + rb.radius;
        // Comparing squares avoids a square root; shapes that only touch count as overlapping.
        return glm::dot(p - q, p - q) <= reach * reach;
    }
    if (a.shape() == ColliderShape::box && b.shape() == ColliderShape::box) {
        return shape_math::boxes_overlap(obb_of(static_cast<const BoxCollider&>(a)),
                                         obb_of(static_cast<const BoxCollider&>(b)));
    }
    // Only a box paired with a round shape gets this far, so the one that is not the box is fit
    // for round_of.
    const bool a_is_box = a.shape() == ColliderShape::box;
    const Obb box = obb_of(static_cast<const BoxCollider&>(a_is_box ? a : b));
    const Round round = round_of(a_is_box ? b : a);
    const Vec3 p = shape_math::segment_point_nearest_box(round.a, round.b, box);
    const Vec3 q = box.closest_point(p);
    return glm::dot(p - q, p - q) <= round.radius * round.radius;
}

}  // namespace fintide
