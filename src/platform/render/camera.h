#pragma once

#include "platform/core/component.h"
#include "values/value.h"

namespace fintide {

// A camera on a scene object, looking along the object's +Z. The first active camera
// tagged "MainCamera" is the main camera.
class Camera : public Component {
public:
    float field_of_view = 60.0f;  // vertical, degrees
    float near_clip = 0.3f;
    float far_clip = 1000.0f;
    glm::vec4 background{0.02f, 0.12f, 0.22f, 1.0f};

    // Screen point of a world point: x, y in pixels (y down), z the distance in front of the
    // camera (negative when behind it).
    Vec3 world_to_screen(Vec3 world, float screen_width, float screen_height) const;

    static Camera* main(Engine& engine);
};

}  // namespace fintide
