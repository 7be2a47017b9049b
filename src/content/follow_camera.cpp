#include "content/follow_camera.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/engine.h"

namespace fintide {

void FollowCamera::on_start() {
    place(1.0f);
}

void FollowCamera::on_late_update() {
    // At stiffness 4 a 0.02 s frame covers 0.08 of the gap; the clamp keeps a long frame from
    // overshooting.
    place(std::clamp(engine().delta_time() * stiffness, 0.0f, 1.0f));
}

void FollowCamera::place(float blend) {
    if (!target) {
        return;
    }
    Vec3 heading = target->forward();
    heading.y = 0.0f;
    // A target pointing straight up or down has no level heading to normalize, so +Z stands in.
    heading = glm::length(heading) > 1e-4f ? glm::normalize(heading) : Vec3(0, 0, 1);
    const Vec3 wanted = target->position() - heading * distance + Vec3(0.0f, height, 0.0f);
    const Vec3 position = glm::mix(object().position(), wanted, blend);
    object().set_position(position);
    const Vec3 look = target->position() + heading * look_ahead - position;
    if (glm::length(look) > 1e-4f) {
        object().set_rotation(glm::quatLookAtLH(glm::normalize(look), Vec3(0.0f, 1.0f, 0.0f)));
    }
}

}  // namespace fintide
