#include "platform/physics/character_mover.h"

#include <cmath>
#include <limits>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/vec_math.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/shape_math.h"

namespace fintide {

namespace {

using Flags = CharacterMover::CollisionFlags;

// Bounds the work of one move; only a displacement of tens of thousands of radii slid
// along solids reaches it, and the mover then stops short rather than tunnel.
constexpr int kMaxAdvances = 1 << 16;
// Corners push the capsule out of one solid into another; a few passes settle them.
constexpr int kResolvePasses = 4;

float bounds_gap(const Bounds& a, const Bounds& b) {
    const Vec3 d = glm::max(glm::max(a.min - b.max, b.min - a.max), Vec3(0.0f));
    return glm::length(d);
}

bool belongs_to(const Object& candidate, const Object& self) {
    for (const Object* o = &candidate; o; o = o->parent()) {
        if (o == &self) {
            return true;
        }
    }
    return false;
}

// One move of the capsule through the solids near its path.
class Sweep {
public:
    Sweep(const CharacterMover& mover, const PhysicsWorld& world)
        : m_world(world),
          m_offset(mover.center),
          m_radius(glm::max(mover.radius, 1e-3f)),
          m_half_height(glm::max(mover.height * 0.5f, m_radius)),
          m_skin(glm::max(mover.skin, 0.0f)),
          m_cos_limit(std::cos(glm::radians(glm::clamp(mover.slope_limit, 0.0f, 90.0f)))),
          m_self(mover.object()) {}

    std::uint8_t flags = 0;

    // Moves `pos` (the object's world position) by `disp` against the solids near the path.
    Vec3 run(Vec3 pos, Vec3 disp) {
        gather(pos, pos + disp);
        if (m_solids.empty()) {
            return pos + disp;
        }
        Vec3 remaining = disp;
        for (int i = 0; i < kMaxAdvances; ++i) {
            const float len = glm::length(remaining);
            if (len <= 1e-6f) {
                break;
            }
            // Far from every solid it may leap the whole gap; near one it goes a radius at a
            // time, so the capsule's core never crosses a solid, however thin.
            float gap = std::numeric_limits<float>::max();
            const Bounds here = capsule_bounds(pos);
            for (const Solid& s : m_solids) {
                gap = glm::min(gap, bounds_gap(here, s.bounds));
            }
            const float advance = glm::min(len, glm::max(gap, m_radius));
            const Vec3 dir = remaining / len;
            pos += dir * advance;
            remaining -= dir * advance;
            resolve(pos, remaining, dir);
        }
        return pos;
    }

    // Lifts the capsule's bottom onto the highest terrain under it.
    void lift_onto_terrain(Vec3& pos) {
        const Vec3 c = pos + m_offset;
        float ground = 0.0f;
        if (!m_world.ground_height(c.x, c.z, ground)) {
            return;
        }
        const float bottom = c.y - m_half_height;
        if (bottom < ground) {
            // Set, not added: after a fall of a million units a sum would lose centimetres.
            pos.y = ground + m_half_height - m_offset.y;
            flags |= static_cast<std::uint8_t>(Flags::below);
        }
    }

private:
    struct Solid {
        Collider* collider;
        Bounds bounds;
    };
    struct Touch {
        Vec3 normal;     // from the solid towards the capsule's core
        float distance;  // from the core to the solid's surface; negative inside it
    };

    Bounds capsule_bounds(Vec3 pos) const {
        const Vec3 c = pos + m_offset;
        const Vec3 e{m_radius, m_half_height, m_radius};
        return {c - e, c + e};
    }

    void gather(Vec3 from, Vec3 to) {
        const Bounds a = capsule_bounds(from);
        const Bounds b = capsule_bounds(to);
        // Pushes out of a solid can carry the capsule up to a radius past its path.
        const Bounds path =
            Bounds{glm::min(a.min, b.min), glm::max(a.max, b.max)}.expanded(m_radius + m_skin);
        m_solids.clear();
        for (Collider* c : m_world.solids_in(path)) {
            if (!belongs_to(c->object(), m_self)) {
                m_solids.push_back({c, c->bounds()});
            }
        }
    }

    Touch touch(Vec3 pos, const Collider& solid, Vec3 fallback) const {
        const Vec3 c = pos + m_offset;
        const float half_segment = m_half_height - m_radius;
        const Vec3 a = c - Vec3(0.0f, half_segment, 0.0f);
        const Vec3 b = c + Vec3(0.0f, half_segment, 0.0f);
        Vec3 p{0.0f};
        Vec3 q{0.0f};
        float solid_radius = 0.0f;
        switch (solid.shape()) {
            case ColliderShape::sphere: {
                const auto& s = static_cast<const SphereCollider&>(solid);
                q = s.world_center();
                p = shape_math::closest_on_segment(a, b, q);
                solid_radius = s.world_radius();
                break;
            }
            case ColliderShape::capsule: {
                const auto& cap = static_cast<const CapsuleCollider&>(solid);
                Vec3 ca;
                Vec3 cb;
                cap.segment(ca, cb);
                shape_math::closest_between_segments(a, b, ca, cb, p, q);
                solid_radius = cap.world_radius();
                break;
            }
            case ColliderShape::box: {
                const auto& box = static_cast<const BoxCollider&>(solid);
                const shape_math::Obb obb{box.world_center(), box.world_rotation(),
                                          box.half_extents()};
                p = shape_math::segment_point_nearest_box(a, b, obb);
                q = obb.closest_point(p);
                if (glm::length(p - q) <= 1e-6f) {
                    // The core is inside (or on) the box: leave by the nearest face.
                    const Vec3 local = obb.to_local(p);
                    const glm::mat3 axes = glm::mat3_cast(obb.rotation);
                    int best = 0;
                    float exit = std::numeric_limits<float>::max();
                    for (int i = 0; i < 3; ++i) {
                        const float e = obb.half[i] - glm::abs(local[i]);
                        if (e < exit) {
                            exit = e;
                            best = i;
                        }
                    }
                    float side = local[best] > 0.0f ? 1.0f : -1.0f;
                    if (local[best] == 0.0f) {
                        side = glm::dot(fallback, axes[best]) >= 0.0f ? 1.0f : -1.0f;
                    }
                    return {axes[best] * side, -exit};
                }
                break;
            }
            case ColliderShape::terrain:
                return {Vec3(0.0f, 1.0f, 0.0f), std::numeric_limits<float>::max()};
        }
        const Vec3 v = p - q;
        const float d = glm::length(v);
        if (d <= 1e-6f) {
            return {fallback, -solid_radius};
        }
        return {v / d, d - solid_radius};
    }

    void resolve(Vec3& pos, Vec3& remaining, Vec3 dir) {
        const Vec3 fallback = glm::length(dir) > 0.0f ? -dir : Vec3(0.0f, 1.0f, 0.0f);
        for (int pass = 0; pass < kResolvePasses; ++pass) {
            bool pushed = false;
            for (const Solid& s : m_solids) {
                const Touch t = touch(pos, *s.collider, fallback);
                const bool inside = t.distance < m_radius;
                const bool moving_in = glm::dot(dir, t.normal) < 0.0f;
                if (!inside && !(moving_in && t.distance < m_radius + m_skin)) {
                    continue;
                }
                if (inside) {
                    pos += t.normal * (m_radius - t.distance);
                    pushed = true;
                }
                classify(t.normal);
                // Slide: what is left of the move loses its part into the surface.
                const float into = glm::dot(remaining, t.normal);
                if (into < 0.0f) {
                    remaining -= t.normal * into;
                }
            }
            if (!pushed) {
                break;
            }
        }
    }

    void classify(Vec3 normal) {
        if (normal.y >= m_cos_limit) {
            flags |= static_cast<std::uint8_t>(Flags::below);
        } else if (normal.y <= -m_cos_limit) {
            flags |= static_cast<std::uint8_t>(Flags::above);
        } else {
            flags |= static_cast<std::uint8_t>(Flags::sides);
        }
    }

    const PhysicsWorld& m_world;
    Vec3 m_offset;
    float m_radius;
    float m_half_height;
    float m_skin;
    float m_cos_limit;
    const Object& m_self;
    std::vector<Solid> m_solids;
};

}  // namespace

std::uint8_t CharacterMover::move(Vec3 displacement) {
    Object& self = object();
    if (!finite(displacement)) {
        log::error(
            "CharacterMover on \"{}\": move by a non-finite displacement was ignored; "
            "check the speed and frame time it was made from",
            self.name());
        return 0;
    }
    const Vec3 start = self.position();
    Vec3 pos = start;
    std::uint8_t flags = 0;
    if (const PhysicsWorld* world = self.engine().find_service<PhysicsWorld>()) {
        Sweep sweep(*this, *world);
        // Across first, then up or down, each followed by the terrain: a height field is
        // exact at the capsule's new XZ, so no speed can carry it below the ground.
        pos = sweep.run(pos, {displacement.x, 0.0f, displacement.z});
        sweep.lift_onto_terrain(pos);
        pos = sweep.run(pos, {0.0f, displacement.y, 0.0f});
        sweep.lift_onto_terrain(pos);
        flags = sweep.flags;
    } else {
        pos += displacement;
    }
    self.set_position(pos);
    m_grounded = (flags & static_cast<std::uint8_t>(CollisionFlags::below)) != 0;
    const float dt = self.engine().delta_time();
    m_velocity = dt > 0.0f ? (pos - start) / dt : Vec3(0.0f);
    return flags;
}

}  // namespace fintide
