#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

namespace fintide {

class CharacterMover;

// The touch-input kit's virtual joystick: its stick (or the "Horizontal"/"Vertical" input
// axes when the stick is idle) turns the controlled object about the world Y axis and moves
// it forward through the object's character mover, every frame.
class VirtualJoystick : public Behaviour {
public:
    struct Axis {
        float speed = 1.0f;  // axisX: degrees per second at full tilt; axisY: units per second
        float value = 0.0f;  // the stick's deflection on this axis, in [-1, 1]
    };
    Axis axisX{90.0f};     // turn
    Axis axisY{8.5f};      // forward
    ObjectRef controlled;  // the object it drives; its CharacterMover moves it
    bool invert_turn = false;

    // The stick as the screen shows it: centre and radius in pixels, set by the scene or the
    // window back end; touches inside it deflect the stick.
    Vec3 screen_center{160.0f, 560.0f, 0.0f};
    float screen_radius = 110.0f;

    // Sets the deflection directly (touch back end, scenario runner); clamps to [-1, 1].
    void set_stick(float x, float y);
    void release_stick();
    bool stick_active() const { return m_stick_active; }

    void on_update() override;

private:
    bool follow_pointer();
    void drive(Object& target, float turn, float forward);

    bool m_stick_active = false;
    bool m_following_pointer = false;  // the stick was grabbed by the pointer, not set_stick
};

}  // namespace fintide
