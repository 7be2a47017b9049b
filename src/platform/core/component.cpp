#include "platform/core/component.h"

#include "platform/core/object.h"

namespace fintide {

Engine& Component::engine() const {
    return m_object->engine();
}

bool Component::is_active_and_enabled() const {
    return m_enabled && !m_object->is_destroyed() && m_object->active_in_hierarchy();
}

}  // namespace fintide
