#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/engine_system.h"
#include "platform/physics/collider.h"

namespace fintide {

class Engine;

// Contacts and queries over every enabled collider of active objects. Each physics step
// it finds overlapping pairs through a broad phase (a uniform grid of `cell_size`, so the
// cost grows with the number of colliders, not their square), then calls on_trigger_enter
// for new pairs, on_trigger_stay for lasting ones and on_trigger_exit for ended ones, on the
// behaviours of both objects, when at least one of the two colliders is a trigger. A
// collider that is disabled, or whose object becomes inactive or is destroyed, ends its
// contacts without further callbacks.
class PhysicsWorld : public EngineSystem {
public:
    float cell_size = 8.0f;

    void physics_step(Engine& engine) override;
    void component_added(Component& component) override;
    void object_destroyed(Object& object) override;

    // Every enabled collider of an active object whose shape is within `radius` of `center`.
    std::vector<Collider*> overlap_sphere(Vec3 center, float radius) const;
    // The terrain height below (x, z), or nothing when no terrain covers it.
    bool ground_height(float x, float z, float& height) const;
    // Solid (non-trigger) colliders whose bounds overlap `bounds`, terrain excluded.
    std::vector<Collider*> solids_in(const Bounds& bounds) const;

    std::size_t contact_count() const { return m_contacts.size(); }

private:
    struct PairKey {
        Collider* a;
        Collider* b;
        bool operator==(const PairKey&) const = default;
    };
    struct PairHash {
        std::size_t operator()(const PairKey& k) const {
            return std::hash<const void*>()(k.a) * 31u ^ std::hash<const void*>()(k.b);
        }
    };

    std::vector<Collider*> m_colliders;
    std::unordered_set<PairKey, PairHash> m_contacts;
};

// Exact overlap of two colliders' shapes (terrain: anything below its surface).
bool colliders_overlap(const Collider& a, const Collider& b);

}  // namespace fintide
