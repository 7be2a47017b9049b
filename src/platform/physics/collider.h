#pragma once

#include <functional>

#include "platform/core/component.h"
#include "values/value.h"

namespace fintide {

enum class ColliderShape : std::uint8_t { sphere, capsule, box, terrain };

// World-space axis-aligned bounds.
struct Bounds {
    Vec3 min{0.0f};
    Vec3 max{0.0f};
    bool overlaps(const Bounds& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
               min.z <= o.max.z && max.z >= o.min.z;
    }
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 closest_point(Vec3 p) const { return glm::clamp(p, min, max); }
    Bounds expanded(float by) const { return {min - Vec3(by), max + Vec3(by)}; }
    // Distance along the ray to the box (0 from inside), or a negative number when it misses.
    float ray_entry(Vec3 origin, Vec3 dir) const;
};

// A collision shape on a scene object. A trigger reports contacts (begin, persist, end) to
// the behaviours of both objects and never blocks; a solid collider blocks character movers.
// Shapes are placed at the object's world position plus `center` rotated by the object and
// scaled by the object's own scale (its largest axis for round shapes).
class Collider : public Component {
public:
    explicit Collider(ColliderShape shape) : m_shape(shape) {}

    ColliderShape shape() const { return m_shape; }
    bool is_trigger = false;
    Vec3 center{0.0f};  // local offset of the shape

    // The world point the shape is centred on.
    Vec3 world_center() const;
    virtual Bounds bounds() const = 0;
    // The point of the shape nearest to `p` (p itself when inside).
    virtual Vec3 closest_point(Vec3 p) const = 0;

protected:
    float world_scale() const;  // largest absolute axis of the object's scale

private:
    ColliderShape m_shape;
};

class SphereCollider : public Collider {
public:
    SphereCollider() : Collider(ColliderShape::sphere) {}
    float radius = 0.5f;
    float world_radius() const { return radius * world_scale(); }
    Bounds bounds() const override;
    Vec3 closest_point(Vec3 p) const override;
};

// A capsule along the object's local Y axis (or `axis`): `height` is tip to tip, and never
// less than two radii in effect.
class CapsuleCollider : public Collider {
public:
    CapsuleCollider() : Collider(ColliderShape::capsule) {}
    float radius = 0.5f;
    float height = 2.0f;
    enum class Axis : std::uint8_t { x, y, z } axis = Axis::y;
    // The two end points of the capsule's inner segment, in world space.
    void segment(Vec3& a, Vec3& b) const;
    float world_radius() const { return radius * world_scale(); }
    Bounds bounds() const override;
    Vec3 closest_point(Vec3 p) const override;
};

// An oriented box of full extents `size`, turned with its object.
class BoxCollider : public Collider {
public:
    BoxCollider() : Collider(ColliderShape::box) {}
    Vec3 size{1.0f};
    Vec3 half_extents() const;  // world units, along the box's own axes
    Quat world_rotation() const;
    Bounds bounds() const override;
    Vec3 closest_point(Vec3 p) const override;
};

// A height field over the XZ plane. Its origin is the object's world position plus `center`
// (not rotated or scaled); the ground is y = origin.y + height(x, z) for world x, z within
// the rectangle [origin.x, origin.x + size.x] × [origin.z, origin.z + size.z].
class TerrainCollider : public Collider {
public:
    using HeightFunction = std::function<float(float x, float z)>;
    TerrainCollider() : Collider(ColliderShape::terrain) {}

    HeightFunction height;  // world x, z → height above the origin; none is a flat plane
    Vec3 size{1000.0f, 100.0f, 1000.0f};      // extent along x and z; y bounds the height range
    float height_at(float x, float z) const;  // world y of the ground, the origin's y added
    bool contains_xz(float x, float z) const;
    Bounds bounds() const override;
    // Below the ground: `p` itself; above it: the ground point under `p` (nearest edge
    // point outside the rectangle). Close enough for the gentle fields this game uses.
    Vec3 closest_point(Vec3 p) const override;
};

// Exact overlap of two colliders' shapes (terrain: any part of the other below its surface).
bool colliders_overlap(const Collider& a, const Collider& b);

}  // namespace fintide
