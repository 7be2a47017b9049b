#pragma once

#include <optional>
#include <string_view>

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

namespace fintide {

// Where a screenshot is taken from: the game's own camera, or beside or before what it follows.
enum class ShotView { follow, side, front };

std::optional<ShotView> shot_view_named(std::string_view name);

// How a shot frames what carries it: a camera that rides on an object (the avatar's
// over-the-shoulder camera) views the nearest of its ancestors that has one, and a followed
// target that has one is framed by its numbers. Without one, a shark's.
struct ShotFraming {
    float middle = 0.0f;    // units above its position: what the shot looks at
    float lead = 1.2f;      // units ahead of that, from the side: the head, a little ahead
    float distance = 5.0f;  // from it, units
};
class ShotSubject : public Component {
public:
    ShotFraming framing;
};

// On a camera that follows or carries a target, views the target from its left or its front
// instead (a close-up of the jaw on its prey), in the follow camera's place.
class ShotCamera : public Behaviour {
public:
    ShotView view = ShotView::side;
    ObjectRef target;

    // Placed in update too: what is put over the screen in late update sees this frame's view.
    void on_update() override { place(); }
    void on_late_update() override { place(); }
    void place();
};

class Engine;

// Takes the main camera's view for a screenshot from here on: the follow camera stops and
// the shot's camera stands in place at once, so what turns to the camera or is put over the
// screen point of something in this frame's update sees the camera the frame is drawn from.
// False (and nothing changes) when a side or front view is asked of a camera that follows
// or carries nothing.
bool view_shot_from(Engine& engine, ShotView view);

}  // namespace fintide
