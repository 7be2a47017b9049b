#include "effects/BillboardScript.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include "platform/core/engine.h"
#include "platform/render/camera.h"

namespace fintide {

void BillboardScript::on_update() {
    Camera* camera = Camera::main(engine());
    if (!camera) {
        return;
    }
    const Vec3 to_camera = camera->object().position() - object().position();
    const Vec3 up{0.0f, 1.0f, 0.0f};
    const float length = glm::length(to_camera);
    // The camera on the sprite, or straight above or below it, gives no single turn; keep
    // the last one rather than a NaN rotation.
    if (length < 1e-6f) {
        return;
    }
    const Vec3 forward = to_camera / length;
    const Vec3 side = glm::cross(up, forward);
    if (glm::length(side) < 1e-6f) {
        return;
    }
    const Vec3 right = glm::normalize(side);
    const glm::mat3 basis(right, glm::cross(forward, right), forward);
    const Quat facing = glm::quat_cast(basis);
    object().set_rotation(facing * glm::angleAxis(glm::radians(90.0f), Vec3(1.0f, 0.0f, 0.0f)));
}

}  // namespace fintide
