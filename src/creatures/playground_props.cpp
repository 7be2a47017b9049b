#include "creatures/playground_props.h"

#include <algorithm>
#include <cmath>

#include "creatures/prenosinfa.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/vec_math.h"
#include "platform/input/virtual_joystick.h"
#include "platform/physics/collider.h"

namespace fintide {

void PlaygroundBall::operations(OperationTable& table) {
    table.add_remote("kick", &PlaygroundBall::kick_ball);
}

bool PlaygroundBall::rolls_here() const {
    const NetworkView* view = network_view();
    return !view || view->is_mine();
}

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
    // Every copy hands over the contact; the transfer itself counts only on the pet's owner's.
    pet->on_collision_enter(*solid);
    const NetworkView* pet_view = pet->network_view();
    if (pet_view && !pet_view->is_mine()) {
        return;  // the kicker's own machine asks; its copies elsewhere keep quiet
    }
    Vec3 away = ball_object->position() - other.object().position();
    away.y = 0.0f;
    const float length = glm::length(away);
    const Vec3 wanted = length > 1e-4f ? away / length * kick : Vec3(kick, 0.0f, 0.0f);
    if (NetworkView* view = network_view()) {
        view->rpc("kick", RpcTarget::master_client, {Value(wanted)});
    } else {
        m_velocity = wanted;
    }
}

bool PlaygroundBall::in_reach(PlayerRef kicker) const {
    const Object* ball_object = ball.get();
    if (!ball_object) {
        return false;
    }
    for (Object* o : engine().objects()) {
        const auto* pet = o->is_destroyed() ? nullptr : o->get<prenosinfa>();
        const NetworkView* view = pet ? pet->network_view() : nullptr;
        const Object* body = pet ? pet->player.get() : nullptr;
        if (view && body && view->owner == kicker &&
            glm::length(body->position() - ball_object->position()) <= reach) {
            return true;
        }
    }
    return false;
}

void PlaygroundBall::kick_ball(Value wanted) {
    if (!rolls_here()) {
        return;  // sent before the master moved on; the new master never heard of this touch
    }
    Network* network = engine().find_service<Network>();
    Vec3 v = wanted.as_vec3();  // another type abandons the call
    if (!finite(v)) {
        log::warn("ball: a kick with a velocity that is not a number; ignored");
        return;
    }
    // Our own machine saw the touch; anyone else's is believed only if its pet is at the
    // ball here too (its copy lags a little, so the reach is generous).
    if (network && network->in_room() && network->rpc_sender() != network->local_player() &&
        !in_reach(network->rpc_sender())) {
        log::warn("ball: a kick from player {}, whose pet is not at the ball; ignored",
                  network->rpc_sender().actor);
        return;
    }
    v.y = 0.0f;
    const float length = glm::length(v);
    if (length > kick) {
        v *= kick / length;
    }
    m_velocity = v;
}

void PlaygroundBall::on_serialize(NetworkStream& stream) {
    Object* ball_object = ball.get();
    if (!ball_object) {
        return;
    }
    if (stream.is_writing()) {
        stream.send_next(ball_object->position());
        stream.send_next(m_velocity);
        return;
    }
    const Vec3 position = stream.receive_vec3();
    Vec3 velocity = stream.receive_vec3();
    if (!finite(position) || !finite(velocity)) {
        return;  // the older pose stays
    }
    if (glm::length(velocity) > kick) {
        velocity *= kick / glm::length(velocity);
    }
    m_heard_position = position;
    m_heard_velocity = velocity;
    m_heard_at = engine().game_time();
    m_heard = true;
}

Vec3 PlaygroundBall::heard_position_now() const {
    if (friction <= 0.0f) {
        return m_heard_position;
    }
    const float age = float(engine().game_time() - m_heard_at);
    const Vec3 ahead =
        m_heard_position + m_heard_velocity * (1.0f - std::exp(-friction * age)) / friction;
    // Past the fence the master bounced it; the next pose says where to.
    return glm::length(Vec3(ahead.x, 0.0f, ahead.z)) > radius ? m_heard_position : ahead;
}

void PlaygroundBall::on_update() {
    Object* ball_object = ball.get();
    if (!ball_object) {
        return;
    }
    const float dt = engine().delta_time();
    const bool rolls = rolls_here();
    if (rolls && !m_rolled_here && m_heard) {
        // Just made master: the roll goes on from where the last master left it.
        ball_object->set_position(heard_position_now());
        m_velocity =
            m_heard_velocity * std::exp(-friction * float(engine().game_time() - m_heard_at));
    }
    m_rolled_here = rolls;
    if (!rolls) {
        m_velocity = Vec3(0.0f);
        if (m_heard) {
            const float t = std::clamp(dt * smoothing, 0.0f, 1.0f);
            ball_object->set_position(glm::mix(ball_object->position(), heard_position_now(), t));
        }
        return;
    }
    if (glm::length(m_velocity) < 1e-3f) {
        return;
    }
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
