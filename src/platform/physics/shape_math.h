#pragma once

#include "values/value.h"

// Closest-point helpers shared by the collider tests and the character mover.
namespace fintide::shape_math {

struct Obb {
    Vec3 center{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 half{0.5f};  // along the box's own axes

    Vec3 to_local(Vec3 p) const { return glm::inverse(rotation) * (p - center); }
    Vec3 to_world(Vec3 local) const { return center + rotation * local; }
    Vec3 closest_point(Vec3 p) const { return to_world(glm::clamp(to_local(p), -half, half)); }
};

Vec3 closest_on_segment(Vec3 a, Vec3 b, Vec3 p);
// Closest points `p` on [a0, a1] and `q` on [b0, b1].
void closest_between_segments(Vec3 a0, Vec3 a1, Vec3 b0, Vec3 b1, Vec3& p, Vec3& q);
// The point of [a, b] nearest to the box (one inside it when they cross).
Vec3 segment_point_nearest_box(Vec3 a, Vec3 b, const Obb& box);
bool boxes_overlap(const Obb& a, const Obb& b);
// Largest-component length, for turning a scale vector into one uniform factor.
inline float max_abs(Vec3 v) {
    return glm::max(glm::abs(v.x), glm::max(glm::abs(v.y), glm::abs(v.z)));
}

}  // namespace fintide::shape_math
