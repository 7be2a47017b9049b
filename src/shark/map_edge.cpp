/*
 * Measures how deep the body is in the band along the map's edge and from that turns or pushes it
 * back, then clamps whatever still lies outside onto the edge. The turn is remembered in
 * m_turning, so it runs on across frames after the body has left the band.
 */
#include "shark/map_edge.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/network/network.h"
#include "shark/lunge_aim.h"
#include "shark/task_prey.h"

namespace fintide {

namespace {
constexpr float kAimedWell = 12.0f;  // degrees: heading this close to home needs no turn
}

float MapEdge::depth(Vec3 position) const {
    for (const Box& box : open) {
        if (position.x >= box.min.x && position.x <= box.max.x && position.z >= box.min.z &&
            position.z <= box.max.z) {
            return 0.0f;
        }
    }
    // A soft of 0 would otherwise divide by zero below.
    const float band = std::max(soft, 1e-3f);
    if (radius > 0.0f) {
        const float r = glm::length(Vec3(position.x - centre.x, 0.0f, position.z - centre.z));
        return std::clamp((r - (radius - band)) / band, 0.0f, 1.0f);
    }
    const float dx = std::abs(position.x - centre.x) - (half_size.x - band);
    const float dz = std::abs(position.z - centre.z) - (half_size.z - band);
    // The deeper axis decides, so a corner counts no more than a side. With a half size of 70 and
    // soft at 15, a point 62.5 out in x and 10 in z gives 7.5 / 15 = 0.5.
    return std::clamp(std::max(dx, dz) / band, 0.0f, 1.0f);
}

void MapEdge::on_update() {
    if (const auto* view = object().get<NetworkView>(); view && !view->is_mine()) {
        return;
    }
    Object& body = object();
    Vec3 at = body.position();
    const float d = depth(at);
    if (d <= 0.0f && !m_turning) {
        return;
    }
    const float dt = engine().delta_time();
    Vec3 goal = centre;
    if (const Object* task = hunt.get()) {
        if (const Object* prey = nearest_task_prey(*task, at)) {
            goal = prey->position();
        }
    }
    Vec3 home{goal.x - at.x, 0.0f, goal.z - at.z};
    const float to_home = std::sqrt(home.x * home.x + home.z * home.z);
    // Right above or below the goal there is no direction home, and the division would fail.
    if (to_home < 1e-3f) {
        m_turning = false;
        return;
    }
    home /= to_home;
    if (turn) {
        const float angle = turn_angle(body.forward(), home);
        m_turning = std::abs(angle) > kAimedWell;
        if (m_turning) {
            // Softly at first, then as hard as the edge is near; once begun, the turn goes on
            // until the body heads home.
            const float step = std::min(std::abs(angle), turn_rate * std::max(d, 0.5f) * dt);
            // At 220 degrees per second a 0.02 s frame turns at most 4.4 degrees at the edge and
            // 2.2 in the outer half of the band's approach, where the depth is 0.5 or less.
            body.set_rotation(
                glm::angleAxis(glm::radians(std::copysign(step, angle)), Vec3(0, 1, 0)) *
                body.rotation());
        }
    } else {
        at += home * (push_speed * d * dt);
    }
    // Past the edge itself nothing goes on: back onto it.
    if (radius > 0.0f) {
        const Vec3 out{at.x - centre.x, 0.0f, at.z - centre.z};
        const float r = glm::length(out);
        if (r > radius) {
            // Shortens the offset along its own direction and keeps the height: at distance 60
            // with radius 50 it is scaled by 5/6.
            at = Vec3(centre.x, at.y, centre.z) + out * (radius / r);
        }
        if (at != body.position()) {
            body.set_position(at);
        }
        return;
    }
    const float lo_x = centre.x - half_size.x, hi_x = centre.x + half_size.x;
    const float lo_z = centre.z - half_size.z, hi_z = centre.z + half_size.z;
    at.x = std::clamp(at.x, lo_x, hi_x);
    at.z = std::clamp(at.z, lo_z, hi_z);
    if (at != body.position()) {
        body.set_position(at);
    }
}

}  // namespace fintide
