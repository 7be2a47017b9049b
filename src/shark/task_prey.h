// The prey of the running task that can still be eaten, as the way-finding aids see it.
#pragma once

#include "platform/core/object.h"

namespace fintide {

// The nearest child of `task` (the parent of the task's prey) that is alive, shown and has its
// collider on, measured from `from`; null when none is left.
Object* nearest_task_prey(const Object& task, Vec3 from);

}  // namespace fintide
