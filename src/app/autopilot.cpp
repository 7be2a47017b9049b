/*
 * Finds the closest edible prey, measures the angle to it and turns that into axis values and a
 * lunge key. The two free functions keep no state, while feed carries a phase and its end time
 * from call to call: hunting steers by sight, and the other two phases drive fixed axes until
 * their time runs out. Each call that finds an Input service sets both axes, so no stale steering
 * is left behind.
 */
#include "app/autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"

namespace fintide {

namespace {
constexpr float kAttackRange = 8.0f;    // units: lunge from this close ...
constexpr float kTooClose = 2.5f;       // ... but not from inside the prey
constexpr double kFollowThrough = 0.7;  // seconds straight on after a lunge
constexpr double kBreakOff = 1.3;       // seconds turning away before hunting again
constexpr float kAttackCone = 20.0f;    // degrees either side of the heading
constexpr double kAttackEvery = 1.2;    // seconds of game time between lunges

}  // namespace

Object* nearest_prey(Engine& engine, const Object& shark) {
    Object* best = nullptr;
    float best_distance = std::numeric_limits<float>::max();
    for (Object* prey : engine.find_all_with_tag("jidlo")) {
        const Collider* body = prey->get<Collider>();
        if (!body || !body->is_active_and_enabled()) {
            continue;  // eaten: a player sees it is gone
        }
        const float d = glm::length(flat(prey->position() - shark.position()));
        // The strict comparison keeps the first found of two equally distant prey.
        if (d < best_distance) {
            best_distance = d;
            best = prey;
        }
    }
    return best;
}

Steering steer_toward(const Object& shark, Vec3 target) {
    const Vec3 to = flat(target - shark.position());
    const Vec3 heading = flat(shark.forward());
    Steering s;
    s.distance = glm::length(to);
    // Normalizing a zero vector would give NaN, so a target straight above or below, or a shark
    // pointing vertically, keeps angle 0.
    if (s.distance > 1e-3f && glm::length(heading) > 1e-3f) {
        const Vec3 a = glm::normalize(heading);
        const Vec3 b = glm::normalize(to);
        // Positive: the target is to the right (clockwise seen from above).
        s.angle = glm::degrees(std::atan2(a.z * b.x - a.x * b.z, glm::dot(a, b)));
    }
    return s;
}

// Full lock from 25 degrees on, proportional below: 10 degrees to the right gives 0.4.
float Steering::turn() const {
    return std::clamp(angle / 25.0f, -1.0f, 1.0f);
}

// Slows with the angle, 45 degrees giving 0.5, but holds 0.25 from 67.5 degrees on so the shark
// keeps moving while it turns.
float Steering::speed() const {
    return std::clamp(1.0f - std::abs(angle) / 90.0f, 0.25f, 1.0f);
}

void Autopilot::feed(Engine& engine) {
    Input* input = engine.find_service<Input>();
    if (!input) {
        return;
    }
    // Lets go of the last call's lunge key before any early return, so a pause or a lost shark
    // cannot leave it held.
    if (m_space_down) {
        input->release("space");
        m_space_down = false;
    }
    Object* shark = engine.find_with_tag("Shark");
    if (!shark || engine.time_scale() == 0.0f) {
        input->set_axis("Horizontal", 0.0f);
        input->set_axis("Vertical", 0.0f);
        return;
    }
    const double now = engine.game_time();
    // A lunge at 10.0 s runs straight until 10.7, then turns away until about 12.0. Hunting has no
    // time limit, so the end time set on entering it is not read.
    if (m_phase != Phase::hunt && now >= m_phase_until) {
        m_phase = m_phase == Phase::follow_through ? Phase::break_off : Phase::hunt;
        m_phase_until = now + kBreakOff;
    }
    if (m_phase == Phase::follow_through) {
        input->set_axis("Horizontal", 0.0f);
        input->set_axis("Vertical", 1.0f);
        return;
    }
    if (m_phase == Phase::break_off) {
        input->set_axis("Horizontal", 1.0f);
        input->set_axis("Vertical", 1.0f);
        return;
    }
    Object* target = nearest_prey(engine, *shark);
    if (!target) {
        input->set_axis("Horizontal", 0.3f);
        input->set_axis("Vertical", 0.5f);
        return;
    }
    const Steering steer = steer_toward(*shark, target->position());
    input->set_axis("Horizontal", steer.turn());
    input->set_axis("Vertical", steer.speed());
    // Tested before the lunge, so prey nearer than 2.5 units makes the shark turn away even when
    // it is dead ahead.
    if (steer.distance < kTooClose) {
        m_phase = Phase::break_off;
        m_phase_until = now + kBreakOff;
    } else if (steer.distance < kAttackRange && std::abs(steer.angle) < kAttackCone &&
               now - m_last_attack > kAttackEvery) {
        input->press("space");
        m_space_down = true;
        m_last_attack = now;
        m_phase = Phase::follow_through;
        m_phase_until = now + kFollowThrough;
    }
}

}  // namespace fintide
