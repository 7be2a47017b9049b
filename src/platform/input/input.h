#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/engine_system.h"
#include "values/value.h"

namespace fintide {

// The kind of device a player is using, so screens can show its controls.
enum class InputDevice : std::uint8_t { keyboard, pointer, gamepad };

// Keys by name: "space", "escape", "tab", "return", "a".."z", "0".."9", "up", "down", "left",
// "right", "f1".."f12". The window back end and the scenario runner feed the same names.
class Input : public EngineSystem {
public:
    // The names above, and the axes "Horizontal" and "Vertical": what feeders may use.
    static bool known_key(const std::string& name);
    static bool known_axis(const std::string& name);

    // Feeding (back ends, scenario runner, tests): call between frames.
    // A gamepad's buttons arrive as keys too; `from` says they came from the gamepad.
    void press(const std::string& key, InputDevice from = InputDevice::keyboard);
    void release(const std::string& key);
    void set_pointer(Vec3 screen_position);  // pixels, y down; z unused
    void set_pointer_button(bool down);
    // A real mouse's motion (pixels, y down) and wheel (notches, positive away from the
    // player), added up until the next frame: the axes "Mouse X", "Mouse Y" and "Mouse
    // ScrollWheel". A touch feeds none: its jumps from finger to finger would fling a view.
    void add_mouse_motion(float dx, float dy);
    void add_wheel(float notches);
    // A named axis in [-1, 1] set directly (a gamepad stick, a scripted input). It overrides
    // the keys' contribution to that axis until cleared with clear_axis().
    void set_axis(const std::string& name, float value);
    void clear_axis(const std::string& name);

    // Reading (behaviours).
    bool key_down(const std::string& key) const { return m_down.contains(key); }  // this frame
    bool key_held(const std::string& key) const { return m_held.contains(key); }
    bool key_up(const std::string& key) const { return m_up.contains(key); }  // this frame
    // A modal layer (the advert card) that acted on this frame's press of `key`: no one after
    // it sees the key go down. Call in the begin_frame phase, after Input's own.
    void consume(const std::string& key) { m_down.erase(key); }
    Vec3 pointer() const { return m_pointer; }
    bool pointer_held() const { return m_pointer_held; }
    bool pointer_down() const { return m_pointer_down; }
    bool pointer_up() const { return m_pointer_up; }
    // "Horizontal" (a/d, left/right) and "Vertical" (s/w, down/up), plus any set axis, and
    // this frame's mouse: "Mouse X" (right), "Mouse Y" (up), kMouseAxisPerPixel a pixel, and
    // "Mouse ScrollWheel", kWheelAxisPerNotch a notch.
    float axis(const std::string& name) const;
    static constexpr float kMouseAxisPerPixel = 0.1f;
    static constexpr float kWheelAxisPerNotch = 0.1f;
    // The device of the latest press, pointer button or set axis (a stick); the keyboard
    // before any.
    InputDevice last_device() const { return m_device; }

    void begin_frame(Engine& engine) override;

private:
    std::unordered_set<std::string> m_held;
    std::unordered_set<std::string> m_down, m_up;            // this frame
    std::unordered_set<std::string> m_next_down, m_next_up;  // fed since the last frame
    std::unordered_map<std::string, float> m_axes;
    Vec3 m_pointer{0.0f};
    Vec3 m_mouse{0.0f}, m_next_mouse{0.0f};  // x, y: motion in pixels; z: wheel notches
    bool m_pointer_held = false, m_pointer_down = false, m_pointer_up = false;
    bool m_next_pointer_down = false, m_next_pointer_up = false;
    InputDevice m_device = InputDevice::keyboard;
    mutable std::unordered_set<std::string> m_unknown_axes_logged;  // each warned about once
};

}  // namespace fintide
