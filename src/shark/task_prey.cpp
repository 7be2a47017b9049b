/*
 * Searches the task's children one by one, passing over those already eaten, so prey drops out as
 * soon as it is hidden and not at its delayed destruction.
 */
#include "shark/task_prey.h"

#include <limits>

#include "platform/physics/collider.h"
#include "shark/jidlo.h"

namespace fintide {

Object* nearest_task_prey(const Object& task, Vec3 from) {
    Object* best = nullptr;
    float best_distance = std::numeric_limits<float>::max();
    for (Object* prey : task.children()) {
        const Collider* body = prey->get<Collider>();
        const jidlo* food = prey->get<jidlo>();
        if (prey->is_destroyed() || !prey->active_in_hierarchy() || !body || !body->enabled() ||
            (food && food->done)) {
            continue;  // eaten: nothing to point or turn toward
        }
        // Height counts too, so prey far below may lose to one further off sideways.
        const float d = glm::length(prey->position() - from);
        if (d < best_distance) {
            best_distance = d;
            best = prey;
        }
    }
    return best;
}

}  // namespace fintide
