/*
 * Turns an attacking shark toward prey picked at the start of the attack. The choice is made once,
 * on the frame attackk goes on; later frames only turn the body, so the shark does not switch prey
 * midway.
 */
#include "shark/lunge_aim.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/network/network.h"
#include "platform/physics/collider.h"
#include "shark/zralok.h"

namespace fintide {

float turn_angle(Vec3 heading, Vec3 to) {
    heading.y = 0.0f;
    to.y = 0.0f;
    // A vector without horizontal length has no direction and cannot be normalised; 0 reads as no
    // turn needed.
    if (glm::length(heading) < 1e-6f || glm::length(to) < 1e-6f) {
        return 0.0f;
    }
    heading = glm::normalize(heading);
    to = glm::normalize(to);
    // Heading (0, 0, 1) and target (1, 0, 0) give atan2(1, 0), so +90 degrees.
    return glm::degrees(std::atan2(heading.z * to.x - heading.x * to.z, glm::dot(heading, to)));
}

void LungeAim::on_update() {
    const zralok* shark = object().get<zralok>();
    if (!shark || !shark->enabled()) {
        return;
    }
    if (const auto* view = object().get<NetworkView>(); view && !view->is_mine()) {
        return;
    }
    Object& body = object();
    const bool attacking = shark->attackk;
    if (attacking && !m_was_attacking) {
        // Otherwise an attack with nothing ahead would chase the last one's prey.
        m_target = {};
        // Starting at range makes one comparison serve both as limit and as search for the
        // nearest.
        float best = range;
        for (Object* prey : engine().find_all_with_tag("jidlo")) {
            const Collider* c = prey->get<Collider>();
            if (!c || !c->is_active_and_enabled()) {
                continue;
            }
            Vec3 to = prey->position() - body.position();
            to.y = 0.0f;
            const float d = glm::length(to);
            if (d < best && std::abs(turn_angle(body.forward(), to)) <= cone) {
                best = d;
                m_target = prey->ref();
            }
        }
    }
    m_was_attacking = attacking;
    const Object* target = m_target.get();
    if (!attacking || !target) {
        return;
    }
    const float angle = turn_angle(body.forward(), target->position() - body.position());
    // Never past the target; at 240 degrees per second a 0.02 s frame turns 4.8 at most.
    const float step = std::min(std::abs(angle), turn_rate * engine().delta_time());
    if (step > 0.0f) {
        body.set_rotation(glm::angleAxis(glm::radians(std::copysign(step, angle)), Vec3(0, 1, 0)) *
                          body.rotation());
    }
}

}  // namespace fintide
