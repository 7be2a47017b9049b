#pragma once

#include <functional>

#include "platform/core/component.h"
#include "platform/core/value.h"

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
};

// A collision shape on a scene object. A trigger reports contacts (begin, persist, end) to
// the behaviours of both objects and never blocks; a solid collider blocks character movers.
// Shapes are placed at the object's world position plus `center` (rotated by the object).
class Collider : public Component {
public:
    explicit Collider(ColliderShape shape) : m_shape(shape) {}

    ColliderShape shape() const { return m_shape; }
    bool is_trigger = false;
    Vec3 center{0.0f};  // local offset of the shape

    virtual Bounds bounds() const = 0;
    // The point of the shape nearest to `p` (p itself when inside).
    virtual Vec3 closest_point(Vec3 p) const = 0;

private:
    ColliderShape m_shape;
};

class SphereCollider : public Collider {
public:
    SphereCollider() : Collider(ColliderShape::sphere) {}
    float radius = 0.5f;
    Vec3 world_center() const;
    Bounds bounds() const override;
    Vec3 closest_point(Vec3 p) const override;
};

// A capsule along the object's local Y axis (or `axis`): `height` is tip to tip.
class CapsuleCollider : public Collider {
public:
    CapsuleCollider() : Collider(ColliderShape::capsule) {}
    float radius = 0.5f;
    float height = 2.0f;
    enum class Axis : std::uint8_t { x, y, z } axis = Axis::y;
    // The two end points of the capsule's inner segment, in world space.
    void segment(Vec3& a, Vec3& b) const;
    Bounds bounds() const override;
    Vec3 closest_point(Vec3 p) const override;
};

// An oriented box of full extents `size`.
class BoxCollider : public Collider {
public:
    BoxCollider() : Collider(ColliderShape::box) {}
    Vec3 size{1.0f};
    Bounds bounds() const override;
    Vec3 closest_point(Vec3 p) const override;
};

// A height field over the XZ plane: the ground is y = height(x, z) in world space, within
// the rectangle [origin.x, origin.x + size.x] × [origin.z, origin.z + size.z] of the object.
class TerrainCollider : public Collider {
public:
    using HeightFunction = std::function<float(float x, float z)>;
    TerrainCollider() : Collider(ColliderShape::terrain) {}

    HeightFunction height;  // world x, z → world y; set by the scene
    Vec3 size{1000.0f, 100.0f, 1000.0f};  // extent along x and z; y bounds the height range
    float height_at(float x, float z) const;  // the object's y added
    bool contains_xz(float x, float z) const;
    Bounds bounds() const override;
    Vec3 closest_point(Vec3 p) const override;
};

}  // namespace fintide
