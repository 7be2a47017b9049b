#include "platform/render/camera.h"

#include <cmath>

#include "platform/core/engine.h"

namespace fintide {

Vec3 Camera::world_to_screen(Vec3 world, float screen_width, float screen_height) const {
    const Object& self = object();
    // Camera space: +Z ahead, +X right, +Y up.
    const Vec3 p = glm::inverse(self.rotation()) * (world - self.position());
    if (screen_width <= 0.0f || screen_height <= 0.0f) {
        return {0.0f, 0.0f, p.z};
    }
    const float focal = 1.0f / std::tan(glm::radians(field_of_view) * 0.5f);
    const float aspect = screen_width / screen_height;
    // A point in the camera's own plane has no projection; keep it finite and far off-screen.
    const float depth = std::abs(p.z) < 1e-6f ? std::copysign(1e-6f, p.z) : p.z;
    const float ndc_x = p.x * focal / aspect / depth;
    const float ndc_y = p.y * focal / depth;
    return {(ndc_x + 1.0f) * 0.5f * screen_width, (1.0f - ndc_y) * 0.5f * screen_height, p.z};
}

Camera* Camera::main(Engine& engine) {
    for (Object* object : engine.find_all_with_tag("MainCamera")) {
        if (auto* camera = object->get<Camera>(); camera && camera->enabled()) {
            return camera;
        }
    }
    return nullptr;
}

}  // namespace fintide
