#include "platform/spline/spline_follower.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/spline/spline.h"

namespace fintide {

namespace {

// The rotation whose +Z points along `direction`, keeping +Y as near world up as it can.
Quat look_along(Vec3 direction, Quat current) {
    const Vec3 z = glm::normalize(direction);
    Vec3 up(0.0f, 1.0f, 0.0f);
    if (std::abs(glm::dot(z, up)) > 0.999f) {
        up = current * Vec3(0.0f, 1.0f, 0.0f);  // straight up or down: keep the current roll
        if (std::abs(glm::dot(z, up)) > 0.999f) {
            up = current * Vec3(0.0f, 0.0f, -1.0f);
        }
    }
    const Vec3 x = glm::normalize(glm::cross(up, z));
    const Vec3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

float wrap(float value, float period) {
    value = std::fmod(value, period);
    return value < 0.0f ? value + period : value;
}

}  // namespace

void SplineFollower::set_spline(Ref<Spline> spline) {
    m_spline = std::move(spline);
    m_distance = 0.0f;
    m_direction = 1.0f;
    m_finished = false;
}

void SplineFollower::on_update() {
    const Spline* path = m_spline.get();
    // A destroyed path lingers until the end of its frame; it is already gone for us.
    if (!path || path->object().is_destroyed()) {
        return;
    }
    const float length = path->length();
    const float step = speed * engine().delta_time();
    if (!m_finished && length > 0.0f && std::isfinite(step)) {
        switch (end) {
            case SplineEnd::loop:
                m_distance = wrap(m_distance + m_direction * step, length);
                break;
            case SplineEnd::ping_pong: {
                // Out and back is one lap of 2L; even a step longer than the path stays on it.
                const float lap = m_direction > 0.0f ? m_distance : 2.0f * length - m_distance;
                const float u = wrap(lap + step, 2.0f * length);
                m_distance = u <= length ? u : 2.0f * length - u;
                m_direction = u < length ? 1.0f : -1.0f;
                break;
            }
            case SplineEnd::stop: {
                const float d = m_distance + m_direction * step;
                const float travel = m_direction * step;
                m_finished = (travel > 0.0f && d >= length) || (travel < 0.0f && d <= 0.0f);
                m_distance = std::clamp(d, 0.0f, length);
                break;
            }
        }
    }
    Object& self = object();
    self.set_position(path->position_at(m_distance));
    if (face_along) {
        Vec3 tangent = path->tangent_at(m_distance);
        if (m_direction * speed < 0.0f) {
            tangent = -tangent;
        }
        self.set_rotation(look_along(tangent, self.rotation()));
    }
}

}  // namespace fintide
