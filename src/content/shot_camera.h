#pragma once

#include <optional>
#include <string_view>

#include "platform/core/behaviour.h"

namespace fintide {

// Where a screenshot is taken from: the game's own camera, or beside or before what it follows.
enum class ShotView { follow, side, front };

std::optional<ShotView> shot_view_named(std::string_view name);

// On a camera that follows a target, views the target from its left or its front instead
// (a close-up of the jaw on its prey). It places the camera after the follow camera has, so
// added for the frame a screenshot takes, the game's own camera runs as ever up to it.
class ShotCamera : public Behaviour {
public:
    ShotView view = ShotView::side;
    float distance = 5.0f;  // from the target, units

    void on_late_update() override;
};

}  // namespace fintide
