/*
 * Sets up an engine with a physics world, and short helpers for placing objects, giving them
 * colliders and advancing time. A test makes objects, attaches shapes, calls step() and then
 * inspects the world or a ContactLog added to an object. The log records callbacks in order and
 * can run a hook inside enter and stay, which lets tests change the scene while contacts are being
 * handled.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/physics/character_mover.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace fintide::test {

// Records every contact callback as "enter B", "stay B", "exit B" (B: the other's object).
class ContactLog : public Behaviour {
public:
    std::vector<std::string> calls;
    int enters = 0;
    int stays = 0;
    int exits = 0;
    std::function<void(Collider&)> on_enter;  // runs after the call is recorded
    std::function<void(Collider&)> on_stay;

    void on_trigger_enter(Collider& other) override {
        ++enters;
        calls.push_back("enter " + other.object().name());
        // An empty std::function throws when called, so the hook is optional only because of this
        // check.
        if (on_enter) {
            on_enter(other);
        }
    }
    void on_trigger_stay(Collider& other) override {
        ++stays;
        calls.push_back("stay " + other.object().name());
        if (on_stay) {
            on_stay(other);
        }
    }
    void on_trigger_exit(Collider& other) override {
        ++exits;
        calls.push_back("exit " + other.object().name());
    }
};

// An engine with the physics world in place, as a scene would have it.
class PhysicsFixture : public ::testing::Test {
protected:
    Engine engine;
    // Must follow engine, since members are initialised in declaration order. The engine takes the
    // world's unique_ptr; this is only a reference to it.
    PhysicsWorld& world = engine.add_service(std::make_unique<PhysicsWorld>());

    // Names need not be unique; several tests make many objects under one name.
    Object& make(const std::string& name, Vec3 position) {
        Object& o = engine.create_object(name);
        o.set_position(position);
        return o;
    }
    SphereCollider& sphere(Object& o, float radius, bool trigger) {
        auto& c = o.add<SphereCollider>();
        c.radius = radius;
        c.is_trigger = trigger;
        return c;
    }
    CapsuleCollider& capsule(Object& o, float radius, float height, bool trigger) {
        auto& c = o.add<CapsuleCollider>();
        c.radius = radius;
        c.height = height;
        c.is_trigger = trigger;
        return c;
    }
    BoxCollider& box(Object& o, Vec3 size, bool trigger) {
        auto& c = o.add<BoxCollider>();
        c.size = size;
        c.is_trigger = trigger;
        return c;
    }
    TerrainCollider& terrain(Object& o, TerrainCollider::HeightFunction height) {
        auto& c = o.add<TerrainCollider>();
        c.height = std::move(height);
        return c;
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            // Advancing by exactly one fixed_delta makes n a count of physics steps, which the
            // contact tests rely on.
            engine.step(GameTime::fixed_delta);
        }
    }
};

}  // namespace fintide::test
