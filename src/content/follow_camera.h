#pragma once

#include "platform/core/behaviour.h"

namespace fintide {

// Keeps the camera behind and above its target, easing towards the target's heading.
class FollowCamera : public Behaviour {
public:
    ObjectRef target;
    float distance = 6.5f;    // behind the target, units
    float height = 2.4f;      // above the target, units
    float look_ahead = 4.0f;  // the point looked at, ahead of the target
    float stiffness = 4.0f;   // 1/s; higher follows more tightly

    void on_start() override;
    void on_late_update() override;

private:
    void place(float blend);
};

}  // namespace fintide
