#include "avatars/gun_effects.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "avatars/PlayerDamage.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/renderer.h"

namespace fintide {

namespace {

bool within(const Object& o, const Object& root) {
    for (const Object* up = &o; up; up = up->parent()) {
        if (up == &root) {
            return true;
        }
    }
    return false;
}

bool on_a_body(const Object& o) {
    for (const Object* up = &o; up; up = up->parent()) {
        if (up->get<PlayerDamage>()) {
            return true;
        }
    }
    return false;
}

struct Impact {
    float distance;
    bool found = false;
    bool body = false;
};

// Where a shot along `dir` first meets the box round something solid that is not the
// shooter's: one query for the line's reach, then a box test each (close enough for a spark).
Impact first_solid(Engine& engine, Vec3 origin, Vec3 dir, float range, const Object& self) {
    Impact hit{range};
    const auto* world = engine.find_service<PhysicsWorld>();
    if (!world) {
        return hit;
    }
    const Vec3 end = origin + dir * range;
    const Bounds reach{glm::min(origin, end) - Vec3(0.05f), glm::max(origin, end) + Vec3(0.05f)};
    for (Collider* c : world->solids_in(reach)) {
        if (within(c->object(), self)) {
            continue;
        }
        const float t = c->bounds().ray_entry(origin, dir);
        if (t > 0.0f && t < hit.distance) {
            hit = {t, true, on_a_body(c->object())};
        }
    }
    return hit;
}

}  // namespace

void GunEffects::operations(OperationTable& table) {
    table.add("syncMachineGun", &GunEffects::syncMachineGun);
}

void GunEffects::syncMachineGun(float /*errorAngle*/) {
    fired();
}

void GunEffects::fired() {
    Renderer* renderer = engine().find_service<Renderer>();
    const Object* avatar = shooter.get();
    if (!renderer || !renderer->draws_effects() || !avatar) {
        return;
    }
    Vec3 dir = avatar->forward();
    dir.y = 0.0f;
    if (glm::length(dir) < 1e-4f) {
        return;
    }
    dir = glm::normalize(dir);
    const Object& gun = object();
    const Vec3 from = gun.position() + gun.rotation() * (muzzle * gun.lossy_scale());
    const Vec3 origin = eye ? eye->position() : avatar->position() + Vec3(0.0f, 1.4f, 0.0f);
    const Impact hit = first_solid(engine(), origin, dir, range, *avatar);
    const Vec3 end = origin + dir * hit.distance;

    Spray flash;
    flash.at = from;
    flash.direction = dir;
    flash.count = 4;
    flash.speed = 1.5f;
    flash.spread = 0.3f;
    flash.lifetime = 0.07f;
    flash.size = 0.16f;
    flash.colour = {1.0f, 0.9f, 0.55f, 1.0f};
    renderer->spray(flash);

    Streak tracer;
    tracer.from = from + dir * 0.3f;
    tracer.to = end;
    renderer->streak(tracer);

    if (hit.found) {
        Spray sparks;
        sparks.at = end - dir * 0.08f;
        sparks.direction = -dir;
        sparks.spread = 0.9f;
        if (hit.body) {
            sparks.count = 6;
            sparks.speed = 1.2f;
            sparks.lifetime = 0.35f;
            sparks.size = 0.09f;
            sparks.colour = {0.75f, 0.05f, 0.04f, 0.9f};
        } else {
            sparks.count = 7;
            sparks.speed = 4.0f;
            sparks.lifetime = 0.22f;
            sparks.size = 0.05f;
            sparks.colour = {1.0f, 0.8f, 0.35f, 1.0f};
        }
        renderer->spray(sparks);
    }
}

}  // namespace fintide
