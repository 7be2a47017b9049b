/*
 * Runs a blast as one routine: damage messages first, then the push, the particle burst and the
 * timed removal of the object. The routine starts by name from on_start, and the spawn helpers set
 * a blast's strength between spawning it and that start.
 */
#include "effects/ExplosionDamage.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/body.h"
#include "platform/physics/physics_world.h"
#include "platform/render/particle_emitter.h"

namespace fintide {

void ExplosionDamage::operations(OperationTable& table) {
    table.add("explode", &ExplosionDamage::explode);
}

void ExplosionDamage::on_start() {
    // The name must match the entry added in operations.
    start_routine("explode");
}

// Linear falloff: with radius 5 and damage 100, a distance of 2 gives f = 0.4 and 60 damage. The
// division needs a positive radius, which explode checks before calling.
float ExplosionDamage::damage_at(float distance) const {
    const float f = std::clamp(distance / explosionRadius, 0.0f, 1.0f);
    return (1.0f - f) * explosionDamage;
}

Routine ExplosionDamage::explode() {
    const Vec3 p = object().position();
    // A zero radius would divide by zero and hand out NaN damage; nothing is in reach.
    const bool reaches = explosionRadius > 0.0f && std::isfinite(explosionRadius);
    if (!reaches) {
        log::warn("{}: explosionRadius {} must be positive; the explosion hits nothing",
                  object().name(), explosionRadius);
    }
    const PhysicsWorld* world = engine().find_service<PhysicsWorld>();
    if (reaches && !world) {
        log::error("{}: no PhysicsWorld service, so the explosion finds nothing to hit",
                   object().name());
    }
    if (reaches && world) {
        if (!isRemote) {
            // Pointers stay valid through the pass: a receiver that destroys an object only
            // marks it, and a destroyed object's behaviours take no further messages.
            for (Collider* collider : world->overlap_sphere(p, explosionRadius)) {
                // Measured to the nearest point of the bounds, so a large collider is hit by its
                // near side even when its centre lies outside the radius.
                const float d = glm::length(collider->bounds().closest_point(p) - p);
                collider->object().send_message_upwards("ApplyDamage", Value(damage_at(d)),
                                                        MessageOptions::dont_require_receiver);
            }
        }
        // Queried afresh, since the damage messages may have changed what is in the sphere.
        for (Collider* collider : world->overlap_sphere(p, explosionRadius)) {
            if (Body* body = collider->object().get<Body>()) {
                body->add_explosion_force(explosionPower, p, explosionRadius, kUpwardsModifier);
            }
        }
    }
    if (auto* emitter = object().get<ParticleEmitter>()) {
        emitter->emitting = true;
        co_await wait_seconds(kBurstSeconds);
        // Looked up again because the emitter may have been removed during the wait.
        if (auto* still = object().get<ParticleEmitter>()) {
            still->emitting = false;
        }
    }
    // Reached even when the blast hits nothing, so the object still goes. With an emitter, removal
    // comes 0.5 + 2 = 2.5 seconds after the push at the default timeout.
    engine().destroy_after(object(), explosionTimeout);
}

Object* spawn_explosion(Engine& engine, Vec3 position, bool remote) {
    return engine.spawn(remote ? kRemoteExplosionTemplate : kExplosionTemplate, position);
}

Object* spawn_explosion(Engine& engine, Vec3 position, bool remote, float damage, float radius) {
    Object* blast = spawn_explosion(engine, position, remote);
    // Set before its first frame, when it goes off.
    if (auto* explosion = blast ? blast->get<ExplosionDamage>() : nullptr) {
        explosion->explosionDamage = damage;
        explosion->explosionRadius = radius;
    }
    return blast;
}

}  // namespace fintide
