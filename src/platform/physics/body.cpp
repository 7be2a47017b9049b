#include "platform/physics/body.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/vec_math.h"

namespace fintide {

void Body::add_impulse(Vec3 impulse) {
    if (is_kinematic) {
        return;
    }
    if (!(mass > 0.0f) || !std::isfinite(mass) || !finite(impulse)) {
        log::warn("body on {}: impulse ignored (mass {} must be positive and finite)",
                  object().name(), mass);
        return;
    }
    velocity += impulse / mass;
}

void Body::add_explosion_force(float force, Vec3 position, float radius, float upwards_modifier) {
    const Vec3 here = object().position();
    const float distance = glm::length(here - position);
    if (radius > 0.0f && distance > radius) {
        return;
    }
    // Measured from the true centre, while the direction below starts from the lowered one. Radius
    // 10 at distance 4 gives 0.6.
    const float falloff = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
    Vec3 away = here - (position - Vec3(0.0f, upwards_modifier, 0.0f));
    const float length = glm::length(away);
    // A body exactly at the (lowered) centre has no direction away from it: lift it.
    away = length > 1e-6f ? away / length : Vec3(0.0f, 1.0f, 0.0f);
    add_impulse(away * (force * falloff));
}

void Body::on_physics_step() {
    if (is_kinematic) {
        return;
    }
    const float dt = engine().delta_time();
    if (use_gravity) {
        velocity += gravity * dt;
    }
    // The clamp keeps a large drag * dt from reversing the velocity; at most it stops the body.
    velocity *= 1.0f - std::clamp(drag * dt, 0.0f, 1.0f);
    if (!finite(velocity)) {
        log::warn("body on {}: velocity was not finite; stopped", object().name());
        velocity = Vec3(0.0f);
        return;
    }
    object().set_position(object().position() + velocity * dt);
}

}  // namespace fintide
