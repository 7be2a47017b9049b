#pragma once

#include "platform/core/behaviour.h"
#include "values/value.h"

namespace fintide {

// A free physics body: it carries its object along its velocity each physics step, under
// gravity and linear drag. It does not collide; colliders on the same object only let
// queries find it. It steps itself in its physics-step callback, so it needs no service and
// rests while disabled or inactive.
class Body : public Behaviour {
public:
    float mass = 1.0f;  // kilograms; a non-positive or non-finite mass takes no impulses
    float drag = 0.0f;  // fraction of the velocity lost per second, clamped to [0, 1] per step
    bool use_gravity = true;
    // A kinematic body is moved only by its object's transform: no forces, no integration.
    bool is_kinematic = false;
    Vec3 velocity{0.0f};  // world units per second

    static constexpr Vec3 gravity{0.0f, -9.81f, 0.0f};

    // Changes the velocity by impulse / mass at once (newton-seconds).
    void add_impulse(Vec3 impulse);
    // The push of an explosion of `force` at `position`: an impulse away from `position` as
    // if it lay `upwards_modifier` units lower (so bodies are also lifted), falling off
    // linearly from full at the centre to none at `radius` (a radius of 0 is no falloff).
    // Bodies beyond the radius are not pushed. The distance is taken to the object's
    // position.
    void add_explosion_force(float force, Vec3 position, float radius,
                             float upwards_modifier = 0.0f);

    void on_physics_step() override;
};

}  // namespace fintide
