#include "platform/input/touch_feed.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/input/virtual_joystick.h"

namespace fintide {

namespace {

constexpr float kStickDeadZone = 0.2f;

// The first enabled joystick on an active object: the one the screen shows.
VirtualJoystick* active_joystick(Engine& engine) {
    for (Behaviour* b : engine.behaviours()) {
        if (auto* j = dynamic_cast<VirtualJoystick*>(b); j && j->is_active_and_enabled()) {
            return j;
        }
    }
    return nullptr;
}

void deflect(VirtualJoystick& stick, Vec3 at) {
    const float r = std::max(stick.screen_radius, 1.0f);
    // Screen y grows downwards; pushing up is forward. set_stick clamps each axis.
    float x = (at.x - stick.screen_center.x) / r;
    float y = (stick.screen_center.y - at.y) / r;
    const float length = std::sqrt(x * x + y * y);
    if (length > 1.0f) {
        x /= length;
        y /= length;
    }
    stick.set_stick(x, y);
}

}  // namespace

float shaped_stick_axis(float raw) {
    const float v = std::clamp(raw, -1.0f, 1.0f);
    if (std::abs(v) < kStickDeadZone) {
        return 0.0f;
    }
    return std::copysign((std::abs(v) - kStickDeadZone) / (1.0f - kStickDeadZone), v);
}

void TouchFeed::down(Engine& engine, Input& input, Finger finger, Vec3 at) {
    VirtualJoystick* stick = active_joystick(engine);
    if (stick && m_stick_finger == kNoFinger) {
        const Vec3 d = at - stick->screen_center;
        if (d.x * d.x + d.y * d.y <= stick->screen_radius * stick->screen_radius) {
            m_stick_finger = finger;
            deflect(*stick, at);
            return;
        }
    }
    if (m_pointer_finger == kNoFinger) {
        m_pointer_finger = finger;
        input.set_pointer(at);
        input.set_pointer_button(true);
    }
}

void TouchFeed::move(Engine& engine, Input& input, Finger finger, Vec3 at) {
    follow(engine, input, finger, at, false);
}

void TouchFeed::up(Engine& engine, Input& input, Finger finger, Vec3 at) {
    follow(engine, input, finger, at, true);
}

void TouchFeed::follow(Engine& engine, Input& input, Finger finger, Vec3 at, bool lifted) {
    if (finger == m_stick_finger) {
        VirtualJoystick* stick = active_joystick(engine);
        if (lifted || !stick) {
            if (stick) {
                stick->release_stick();
            }
            m_stick_finger = kNoFinger;
        } else {
            deflect(*stick, at);
        }
        return;
    }
    if (finger == m_pointer_finger) {
        input.set_pointer(at);
        if (lifted) {
            input.set_pointer_button(false);
            m_pointer_finger = kNoFinger;
        }
    }
}

}  // namespace fintide
