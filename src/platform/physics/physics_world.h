#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/engine_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/spatial_grid.h"

namespace fintide {

class Engine;

// Contacts and queries over every enabled collider of active objects. Add it as a service
// before objects are made: it learns colliders as they are attached.
//
// Each physics step it finds overlapping pairs through a broad phase (a uniform grid of
// `cell_size`, so the cost grows with the number of colliders, not their square), then calls
// on_trigger_enter for new pairs, on_trigger_stay for lasting ones and on_trigger_exit for
// ended ones, on the live behaviours of both objects, when at least one of the two colliders
// is a trigger. Pairs are handled in the order their colliders were made. A collider that is
// disabled, or whose object becomes inactive or is destroyed, ends its contacts without
// further callbacks. Terrain takes no part in contacts.
class PhysicsWorld : public EngineSystem {
public:
    float cell_size = 8.0f;
    // Queries between steps use the grid of the last step (or frame) padded by this many
    // units, so colliders that moved less than this since are still found. The shape test
    // itself always uses the current pose.
    float query_slack = 8.0f;

    void physics_step(Engine& engine) override;
    void component_added(Component& component) override;
    void object_destroyed(Object& object) override;

    // Every enabled collider of an active object whose shape is within `radius` of
    // `center`, in the order the colliders were made.
    std::vector<Collider*> overlap_sphere(Vec3 center, float radius) const;
    // The height of the highest terrain covering (x, z); false when none does.
    bool ground_height(float x, float z, float& height) const;
    // Enabled solid (non-trigger) colliders of active objects whose bounds overlap
    // `bounds`, terrain excluded, in the order they were made.
    std::vector<Collider*> solids_in(const Bounds& bounds) const;

    std::size_t contact_count() const { return m_contacts.size(); }
    // Exact shape tests the last step ran after the broad phase: grows with the number of
    // colliders and how crowded they are, never with its square for spread-out scenes.
    std::size_t last_step_shape_tests() const { return m_shape_tests; }

private:
    struct Record {
        std::uint64_t serial;  // creation order; never reused, unlike addresses
        std::size_t slot;      // index in m_colliders
    };
    struct Entry {
        Collider* collider;  // null once its object was freed
        std::uint64_t serial;
    };
    struct Contact {
        std::uint64_t a;  // the lower serial
        std::uint64_t b;
        Collider* ca;
        Collider* cb;
    };
    // A collider as the grid saw it; the copies spare the pair search a visit to each one.
    struct Item {
        Collider* collider;
        const Object* object;
        std::uint64_t serial;
        bool live;
        bool trigger;
    };
    enum class Event : std::uint8_t { enter, stay, exit };

    bool alive(const Collider* c, std::uint64_t serial) const;
    void compact();
    void rebuild_grid() const;
    void ensure_grid() const;
    std::uint64_t stamp() const;
    template <class Fn>
    void for_each_candidate(const Bounds& query, Fn&& fn) const;
    void find_pairs(std::vector<Contact>& out);
    void dispatch(Engine& engine, const Contact& contact, Event event,
                  std::vector<Contact>& dropped);

    Engine* m_engine = nullptr;
    std::uint64_t m_next_serial = 1;
    std::uint64_t m_steps = 0;
    std::vector<Entry> m_colliders;  // creation order, terrain included
    std::vector<Entry> m_terrains;
    std::unordered_map<const Component*, Record> m_known;  // by address, checked by serial
    std::size_t m_holes = 0;
    std::vector<Contact> m_contacts;  // sorted by (a, b)
    std::size_t m_shape_tests = 0;

    // The broad phase, rebuilt by each step and by the first query of a later frame.
    mutable SpatialGrid m_grid;
    mutable std::vector<Item> m_items;
    mutable std::vector<Bounds> m_item_bounds;  // refilled for each build
    mutable std::vector<Entry> m_unindexed;     // attached since the grid was built
    mutable std::uint64_t m_grid_stamp = ~std::uint64_t{0};
};

}  // namespace fintide
