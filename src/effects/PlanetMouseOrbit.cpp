#include "effects/PlanetMouseOrbit.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/input/input.h"

namespace fintide {

namespace {

// Yaw about world Y after pitch about X (and roll about Z first): Euler (pitch, yaw, roll).
Quat from_euler(float pitch, float yaw) {
    return glm::angleAxis(glm::radians(yaw), Vec3(0.0f, 1.0f, 0.0f)) *
           glm::angleAxis(glm::radians(pitch), Vec3(1.0f, 0.0f, 0.0f));
}

}  // namespace

float PlanetMouseOrbit::ClampAngle(float angle, float min, float max) {
    if (angle < -360.0f) {
        angle += 360.0f;
    }
    if (angle > 360.0f) {
        angle -= 360.0f;
    }
    // Limits set the wrong way round still give a pitch between them, never past both.
    return std::max(std::min(angle, std::max(min, max)), std::min(min, max));
}

void PlanetMouseOrbit::on_start() {
    // Read from where the object looks, in signed degrees: a start a little below the
    // horizon is a pitch of -10, not 350, which the limits would snap to the top.
    const Vec3 f = object().forward();
    y = glm::degrees(std::asin(std::clamp(-f.y, -1.0f, 1.0f)));
    x = glm::degrees(std::atan2(f.x, f.z));
}

void PlanetMouseOrbit::on_update() {
    if (!target) {
        return;
    }
    const Input* input = engine().find_service<Input>();
    if (input) {
        x += input->axis("Mouse X") * xSpeed * 0.02f;
        y -= input->axis("Mouse Y") * ySpeed * 0.02f;
        const float zoomed = distance - input->axis("Mouse ScrollWheel") * engine().delta_time() *
                                            float(zoomRate) * std::abs(distance);
        // One long frame would otherwise fling the camera through the target to the far side.
        distance = distance > 0.0f ? std::max(zoomed, kMinDistance) : zoomed;
    }
    y = ClampAngle(y, float(yMinLimit), float(yMaxLimit));
    const Quat rotation = from_euler(y, x);
    const Vec3 position = rotation * Vec3(0.0f, 0.0f, -distance) + target->position();
    object().set_rotation(rotation);
    object().set_position(position);
}

}  // namespace fintide
