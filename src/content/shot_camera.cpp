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

namespace {

// What the camera on `object` follows, or else what carries it and asks to be framed.
Object* shot_target(Object& object) {
    if (const FollowCamera* follow = object.get<FollowCamera>()) {
        return follow->target.get();
    }
    for (Object* up = object.parent(); up; up = up->parent()) {
        if (up->get<ShotSubject>()) {
            return up;
        }
    }
    return nullptr;
}

}  // namespace

bool view_shot_from(Engine& engine, ShotView view) {
    if (view == ShotView::follow) {
        return true;
    }
    Camera* camera = Camera::main(engine);
    Object* target = camera ? shot_target(camera->object()) : nullptr;
    if (!target) {
        return false;
    }
    if (auto* follow = camera->object().get<FollowCamera>()) {
        follow->set_enabled(false);
    }
    auto& shot = camera->object().add<ShotCamera>();
    shot.view = view;
    shot.target = target->ref();
    shot.place();
    return true;
}

void ShotCamera::place() {
    const Object* subject = target.get();
    if (!subject || view == ShotView::follow) {
        return;
    }
    const ShotSubject* own = subject->get<ShotSubject>();
    const ShotFraming frame = own ? own->framing : ShotFraming{};
    Vec3 ahead = subject->forward();
    ahead.y = 0.0f;
    ahead = glm::length(ahead) > 1e-4f ? glm::normalize(ahead) : Vec3(0, 0, 1);
    const Vec3 across(-ahead.z, 0.0f, ahead.x);  // the subject's left, level
    // From the front the point looked at is a third of the side's lead ahead: the face.
    const float lead = view == ShotView::side ? frame.lead : frame.lead / 3.0f;
    const Vec3 look_at = subject->position() + Vec3(0.0f, frame.middle, 0.0f) + ahead * lead;
    const Vec3 from = view == ShotView::side ? across : ahead;
    const float distance = frame.distance;
    const Vec3 eye = look_at + from * distance + Vec3(0.0f, 0.25f * distance, 0.0f);
    object().set_position(eye);
    object().set_rotation(glm::quatLookAtLH(glm::normalize(look_at - eye), Vec3(0, 1, 0)));
}

}  // namespace fintide
