#pragma once

#include <cstdint>

#include "values/value.h"

namespace fintide {

class Engine;
class Input;

// Fingers on a touch screen as the game takes them: one inside the shown joystick steers it,
// one other acts as the pointer (buttons), both at once; further fingers are ignored. The
// window back ends feed it their touch events in pixels, y down.
class TouchFeed {
public:
    using Finger = std::int64_t;

    void down(Engine& engine, Input& input, Finger finger, Vec3 at);
    void move(Engine& engine, Input& input, Finger finger, Vec3 at);
    void up(Engine& engine, Input& input, Finger finger, Vec3 at);

private:
    static constexpr Finger kNoFinger = -1;
    void follow(Engine& engine, Input& input, Finger finger, Vec3 at, bool lifted);

    Finger m_stick_finger = kNoFinger;
    Finger m_pointer_finger = kNoFinger;
};

// A gamepad stick's raw axis in [-1, 1] with the dead zone taken out: 0 inside it, and a
// small push past it starts from zero again.
float shaped_stick_axis(float raw);

}  // namespace fintide
