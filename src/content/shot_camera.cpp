#include "content/shot_camera.h"

#include <glm/gtc/quaternion.hpp>

#include "content/follow_camera.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/render/camera.h"

namespace fintide {

std::optional<ShotView> shot_view_named(std::string_view name) {
    if (name == "follow") {
        return ShotView::follow;
    }
    if (name == "side") {
        return ShotView::side;
    }
    if (name == "front") {
        return ShotView::front;
    }
    return std::nullopt;
}

bool view_shot_from(Engine& engine, ShotView view) {
    if (view == ShotView::follow) {
        return true;
    }
    Camera* camera = Camera::main(engine);
    FollowCamera* follow = camera ? camera->object().get<FollowCamera>() : nullptr;
    if (!follow) {
        return false;
    }
    follow->set_enabled(false);
    auto& shot = camera->object().add<ShotCamera>();
    shot.view = view;
    shot.place();
    return true;
}

void ShotCamera::place() {
    const FollowCamera* follow = object().get<FollowCamera>();
    const Object* target = follow ? follow->target.get() : nullptr;
    if (!target || view == ShotView::follow) {
        return;
    }
    Vec3 ahead = target->forward();
    ahead.y = 0.0f;
    ahead = glm::length(ahead) > 1e-4f ? glm::normalize(ahead) : Vec3(0, 0, 1);
    const Vec3 across(-ahead.z, 0.0f, ahead.x);  // the target's left, level
    // From the side the point looked at is the head, a little ahead; from the front the head.
    const Vec3 look_at = target->position() + ahead * (view == ShotView::side ? 1.2f : 0.4f);
    const Vec3 from = view == ShotView::side ? across : ahead;
    const Vec3 eye = look_at + from * distance + Vec3(0.0f, 0.25f * distance, 0.0f);
    object().set_position(eye);
    object().set_rotation(glm::quatLookAtLH(glm::normalize(look_at - eye), Vec3(0, 1, 0)));
}

}  // namespace fintide
