#include "effects/BloodSplatterScript.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"

namespace fintide {

void BloodSplatterScript::on_update() {
    const Input* input = engine().find_service<Input>();
    if (!input || !input->pointer_down()) {
        return;
    }
    // A scene that forgot a reference loses the decal, not the game.
    if (!decalTemplate.valid() || !bloodPosition || !bloodRotation) {
        log::error(
            "{}: BloodSplatterScript needs decalTemplate, bloodPosition and bloodRotation "
            "set in the scene; no decal",
            object().name());
        return;
    }
    Object& turn = *bloodRotation;
    turn.set_local_rotation(
        turn.local_rotation() *
        glm::angleAxis(glm::radians(float(bloodLocalRotationYOffset)), Vec3(0.0f, 1.0f, 0.0f)));
    engine().spawn(decalTemplate, bloodPosition->position(), turn.rotation());

    bloodInstances.clear();
    for (Object* decal : engine().find_all_with_tag("blood")) {
        bloodInstances.push_back(decal->ref());
    }
    // The search counts the decal just spawned: past the limit, the oldest one goes.
    if (!bloodInstances.empty() && int(bloodInstances.size()) > decalLimit) {
        engine().destroy(*bloodInstances.front());
    }
}

}  // namespace fintide
