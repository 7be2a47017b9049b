#include "creatures/playground_props.h"

#include "creatures/prenosinfa.h"
#include "platform/core/engine.h"
#include "platform/input/virtual_joystick.h"
#include "platform/physics/collider.h"

namespace fintide {

void PlaygroundBall::on_trigger_enter(Collider& other) {
    Object* ball_object = ball.get();
    if (!ball_object) {
        return;
    }
    auto* pet = other.object().get<prenosinfa>();
    auto* solid = ball_object->get<Collider>();
    if (!pet || !solid) {
        return;
    }
    pet->on_collision_enter(*solid);
    Vec3 away = ball_object->position() - other.object().position();
    away.y = 0.0f;
    const float length = glm::length(away);
    m_velocity = length > 1e-4f ? away / length * kick : Vec3(kick, 0.0f, 0.0f);
}

void PlaygroundBall::on_update() {
    Object* ball_object = ball.get();
    if (!ball_object || glm::length(m_velocity) < 1e-3f) {
        return;
    }
    const float dt = engine().delta_time();
    Vec3 p = ball_object->position() + m_velocity * dt;
    const Vec3 flat{p.x, 0.0f, p.z};
    if (glm::length(flat) > radius) {
        m_velocity = -m_velocity;  // bounce off the playground's fence
        p = ball_object->position();
    }
    ball_object->set_position(p);
    m_velocity *= std::max(0.0f, 1.0f - friction * dt);
}

void PetSkateboard::operations(OperationTable& table) {
    table.add("nasednoutNaSkate2", &PetSkateboard::nasednoutNaSkate2);
    table.add("sesednoutZeSkate2", &PetSkateboard::sesednoutZeSkate2);
}

void PetSkateboard::nasednoutNaSkate2() {
    if (riding) {
        return;
    }
    riding = true;
    if (Object* b = board.get()) {
        b->set_active(true);
    }
    if (VirtualJoystick* s = stick.get()) {
        s->axisY.speed *= speed_factor;
    }
}

void PetSkateboard::sesednoutZeSkate2() {
    if (!riding) {
        return;
    }
    riding = false;
    if (Object* b = board.get()) {
        b->set_active(false);
    }
    // Scaled back rather than restored: the meal may have stopped the stick meanwhile.
    if (VirtualJoystick* s = stick.get(); s && speed_factor > 0.0f) {
        s->axisY.speed /= speed_factor;
    }
}

void SkateboardProp::on_trigger_enter(Collider& other) {
    auto* pet = other.object().get<prenosinfa>();
    NetworkView* view = pet ? pet->network_view() : nullptr;
    // Only the rider's own machine announces the ride; the others hear it from the call.
    if (view && view->is_mine() && !pet->naSkatu && !pet->konec) {
        pet->Skate();
    }
}

void OwnerOnlyParts::on_create() {
    NetworkView* view = network_view();
    if (!view || view->is_mine()) {
        return;
    }
    for (const ObjectRef& part : parts) {
        if (Object* o = part.get()) {
            o->set_active(false);
        }
    }
}

}  // namespace fintide
