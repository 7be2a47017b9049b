#include "platform/input/input.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/log.h"

namespace fintide {

bool Input::known_key(const std::string& name) {
    static const std::unordered_set<std::string> kNames = [] {
        std::unordered_set<std::string> names{"space", "escape", "tab",  "return",
                                              "up",    "down",   "left", "right"};
        for (char c = 'a'; c <= 'z'; ++c) {
            names.insert(std::string(1, c));
        }
        for (char c = '0'; c <= '9'; ++c) {
            names.insert(std::string(1, c));
        }
        for (int f = 1; f <= 12; ++f) {
            names.insert("f" + std::to_string(f));
        }
        return names;
    }();
    return kNames.contains(name);
}

bool Input::known_axis(const std::string& name) {
    return name == "Horizontal" || name == "Vertical";
}

void Input::press(const std::string& key, InputDevice from) {
    // Set before the repeat check, so even a repeated press makes its device the latest.
    m_device = from;
    // Key repeat from the window arrives as more presses of a held key: not a new key_down.
    if (m_held.insert(key).second) {
        m_next_down.insert(key);
    }
}

void Input::release(const std::string& key) {
    // A release without a matching press gives no key_up.
    if (m_held.erase(key) > 0) {
        m_next_up.insert(key);
    }
}

void Input::set_pointer(Vec3 screen_position) {
    if (!std::isfinite(screen_position.x) || !std::isfinite(screen_position.y)) {
        log::error("input: pointer position is not a number; ignored");
        return;
    }
    m_pointer = {screen_position.x, screen_position.y, 0.0f};
}

void Input::set_pointer_button(bool down) {
    // Repeating the current state must not produce a second down or up.
    if (down == m_pointer_held) {
        return;
    }
    m_pointer_held = down;
    if (down) {
        m_device = InputDevice::pointer;
    }
    (down ? m_next_pointer_down : m_next_pointer_up) = true;
}

void Input::add_mouse_motion(float dx, float dy) {
    if (!std::isfinite(dx) || !std::isfinite(dy)) {
        log::error("input: mouse motion is not a number; ignored");
        return;
    }
    m_next_mouse.x += dx;
    m_next_mouse.y += dy;
}

void Input::add_wheel(float notches) {
    if (!std::isfinite(notches)) {
        log::error("input: wheel notches are not a number; ignored");
        return;
    }
    m_next_mouse.z += notches;
}

void Input::set_axis(const std::string& name, float value) {
    if (!std::isfinite(value)) {
        log::error("input: axis \"{}\" set to a value that is not a number; ignored", name);
        return;
    }
    // A stored 0 still overrides the keys; only clear_axis() hands the axis back to them.
    m_axes[name] = std::clamp(value, -1.0f, 1.0f);
    // A stick coming back to its centre does not count as using the gamepad.
    if (value != 0.0f) {
        m_device = InputDevice::gamepad;
    }
}

void Input::clear_axis(const std::string& name) {
    m_axes.erase(name);
}

float Input::axis(const std::string& name) const {
    if (auto it = m_axes.find(name); it != m_axes.end()) {
        return it->second;
    }
    // A tap between two frames is no longer held but still counts for its one frame.
    auto pressed = [this](const char* a, const char* b) {
        return key_held(a) || key_down(a) || key_held(b) || key_down(b);
    };
    if (name == "Horizontal") {
        return (pressed("d", "right") ? 1.0f : 0.0f) - (pressed("a", "left") ? 1.0f : 0.0f);
    }
    if (name == "Vertical") {
        return (pressed("w", "up") ? 1.0f : 0.0f) - (pressed("s", "down") ? 1.0f : 0.0f);
    }
    if (name == "Mouse X") {
        return m_mouse.x * kMouseAxisPerPixel;
    }
    if (name == "Mouse Y") {
        return -m_mouse.y * kMouseAxisPerPixel;
    }
    if (name == "Mouse ScrollWheel") {
        return m_mouse.z * kWheelAxisPerNotch;
    }
    if (m_unknown_axes_logged.insert(name).second) {
        log::warn(
            "input: no axis named \"{}\"; it reads 0 (use Horizontal, Vertical, Mouse X, "
            "Mouse Y, Mouse ScrollWheel or set_axis)",
            name);
    }
    return 0.0f;
}

void Input::begin_frame(Engine& /*engine*/) {
    m_down = std::move(m_next_down);
    m_up = std::move(m_next_up);
    m_next_down.clear();
    m_next_up.clear();
    m_mouse = std::exchange(m_next_mouse, Vec3(0.0f));
    m_pointer_down = m_next_pointer_down;
    m_pointer_up = m_next_pointer_up;
    m_next_pointer_down = m_next_pointer_up = false;
}

}  // namespace fintide
