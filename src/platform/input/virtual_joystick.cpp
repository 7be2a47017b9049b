#include "platform/input/virtual_joystick.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/physics/character_mover.h"

namespace fintide {

namespace {
float clamp_unit(float v) {
    return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
}
}  // namespace

void VirtualJoystick::set_stick(float x, float y) {
    m_stick_active = true;
    m_following_pointer = false;
    axisX.value = clamp_unit(x);
    axisY.value = clamp_unit(y);
}

void VirtualJoystick::release_stick() {
    m_stick_active = false;
    m_following_pointer = false;
    axisX.value = 0.0f;
    axisY.value = 0.0f;
}

// True when the pointer deflects the stick this frame.
bool VirtualJoystick::follow_pointer() {
    const Input* input = engine().find_service<Input>();
    if (!input) {
        return false;
    }
    if (input->pointer_down()) {
        const Vec3 offset = input->pointer() - screen_center;
        const bool inside = screen_radius > 0.0f && offset.x * offset.x + offset.y * offset.y <=
                                                        screen_radius * screen_radius;
        if (inside) {
            m_stick_active = true;
            m_following_pointer = true;
        } else if (m_following_pointer) {
            release_stick();  // a new touch elsewhere on the screen lets the stick go
        }
    }
    if (!m_following_pointer) {
        return false;
    }
    if (!input->pointer_held() && !input->pointer_down()) {
        release_stick();
        return false;
    }
    // Screen y grows downwards; pushing the stick up means forward.
    float x = (input->pointer().x - screen_center.x) / screen_radius;
    float y = (screen_center.y - input->pointer().y) / screen_radius;
    const float length = std::sqrt(x * x + y * y);
    if (length > 1.0f) {
        x /= length;
        y /= length;
    }
    axisX.value = x;
    axisY.value = y;
    if (!input->pointer_held()) {
        // Tapped between two frames: it deflects for this one frame only.
        m_stick_active = false;
        m_following_pointer = false;
    }
    return true;
}

void VirtualJoystick::on_update() {
    const bool from_pointer = follow_pointer();
    if (!from_pointer && !m_stick_active) {
        const Input* input = engine().find_service<Input>();
        axisX.value = input ? input->axis("Horizontal") : 0.0f;
        axisY.value = input ? input->axis("Vertical") : 0.0f;
    }
    if (Object* target = controlled.get()) {
        drive(*target, invert_turn ? -axisX.value : axisX.value, axisY.value);
    }
}

void VirtualJoystick::drive(Object& target, float turn, float forward) {
    const float dt = engine().delta_time();
    const float degrees = turn * axisX.speed * dt;
    if (degrees != 0.0f) {
        // A positive angle about +Y carries +Z towards +X: a right turn seen from above.
        const Quat spin = glm::angleAxis(glm::radians(degrees), Vec3(0.0f, 1.0f, 0.0f));
        target.set_rotation(spin * target.rotation());
    }
    const float distance = forward * axisY.speed * dt;
    if (distance == 0.0f) {
        return;
    }
    Vec3 heading = target.forward();
    heading.y = 0.0f;
    const float length = std::sqrt(heading.x * heading.x + heading.z * heading.z);
    if (length < 1e-6f) {
        return;  // facing straight up or down: no horizontal forward to move along
    }
    const Vec3 displacement = heading / length * distance;
    if (auto* mover = target.get<CharacterMover>()) {
        mover->move(displacement);
    } else {
        target.set_position(target.position() + displacement);
    }
}

}  // namespace fintide
