#include "platform/core/object.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace fintide {

Object::Object(Engine& engine, std::string name) : m_engine(engine), m_name(std::move(name)) {}

Object::~Object() = default;

void Object::set_parent(Object* parent) {
    if (parent == m_parent) {
        return;
    }
    // Walks from the new parent to the root. Meeting this object there means the link would close
    // a loop, and every walk along m_parent would then never end.
    for (Object* p = parent; p; p = p->m_parent) {
        if (p == this) {
            log::error("{}: cannot be parented under its own child {}", m_name, parent->m_name);
            return;
        }
    }
    // Read before relinking, because both are derived from the old parent. The local scale is kept
    // as it is, so the world scale can change with the new parent.
    const Vec3 world_position = position();
    const Quat world_rotation = rotation();
    if (m_parent) {
        std::erase(m_parent->m_children, this);
    }
    m_parent = parent;
    if (m_parent) {
        m_parent->m_children.push_back(this);
    }
    // The reads above left this object fresh, yet the new parent may be stale. Marking it here
    // restores the invariant that descendants of a stale object are stale.
    invalidate_world();
    set_position(world_position);
    set_rotation(world_rotation);
}

Object* Object::find_child(const std::string& name) const {
    for (Object* child : m_children) {
        if (child->m_name == name) {
            return child;
        }
    }
    return nullptr;
}

bool Object::active_in_hierarchy() const {
    for (const Object* o = this; o; o = o->m_parent) {
        if (!o->m_active) {
            return false;
        }
    }
    return true;
}

void Object::set_active(bool active) {
    if (m_active == active) {
        return;
    }
    m_active = active;
    m_engine.trace().emit("active", {{"object", m_name}, {"active", active}});
    // Behaviours that waited for this object to become active come to life now.
    if (active && !m_engine.m_building) {
        m_engine.flush_lifecycle();
    }
}

void Object::invalidate_world() {
    if (m_world_stale) {
        return;
    }
    m_world_stale = true;
    for (Object* child : m_children) {
        child->invalidate_world();
    }
}

void Object::refresh_world() const {
    if (!m_world_stale) {
        return;
    }
    if (!m_parent) {
        m_world_position = m_position;
        m_world_rotation = m_rotation;
        m_world_scale = m_scale;
    } else {
        // Refreshing the parent first means a fresh object never sits below a stale one. With an
        // unrotated parent at x = 10 and scale 2, local x = 1 gives world x = 12.
        m_parent->refresh_world();
        // Every ancestor's scale applies to the offset, axis by axis (no shear).
        m_world_position = m_parent->m_world_position +
                           m_parent->m_world_rotation * (m_position * m_parent->m_world_scale);
        m_world_rotation = glm::normalize(m_parent->m_world_rotation * m_rotation);
        m_world_scale = m_parent->m_world_scale * m_scale;
    }
    m_world_stale = false;
}

Vec3 Object::position() const {
    refresh_world();
    return m_world_position;
}

Quat Object::rotation() const {
    refresh_world();
    return m_world_rotation;
}

void Object::set_position(Vec3 world) {
    if (!m_parent) {
        m_position = world;
    } else {
        m_parent->refresh_world();
        const Vec3 offset = world - m_parent->m_world_position;
        // Undoes refresh_world() in reverse order: translation, rotation, then scale. For an
        // unrotated parent at x = 10 with scale 2, world x = 14 gives offset 4 and local 2. The
        // parent's world scale must be non-zero on each axis.
        m_position = glm::inverse(m_parent->m_world_rotation) * offset / m_parent->m_world_scale;
    }
    invalidate_world();
}

void Object::set_rotation(Quat world) {
    world = glm::normalize(world);
    if (!m_parent) {
        m_rotation = world;
    } else {
        m_parent->refresh_world();
        m_rotation = glm::normalize(glm::inverse(m_parent->m_world_rotation) * world);
    }
    invalidate_world();
}

Vec3 Object::lossy_scale() const {
    refresh_world();
    return m_world_scale;
}

Vec3 Object::transform_point(Vec3 local) const {
    refresh_world();
    return m_world_position + m_world_rotation * (local * m_world_scale);
}

Vec3 Object::forward() const {
    return rotation() * Vec3(0.0f, 0.0f, 1.0f);
}
Vec3 Object::right() const {
    return rotation() * Vec3(1.0f, 0.0f, 0.0f);
}
Vec3 Object::up() const {
    return rotation() * Vec3(0.0f, 1.0f, 0.0f);
}

void Object::attach(std::unique_ptr<Component> component) {
    component->m_object = this;
    // Taken before the move, which leaves the pointer null. The engine is told last, when the
    // component already knows its object and is in the list.
    Component& ref = *component;
    m_components.push_back(std::move(component));
    m_engine.component_attached(ref);
}

int Object::deliver(const std::string& name, const Value& arg) {
    int receivers = 0;
    // Index loop: an operation may add components to this object.
    for (std::size_t i = 0; i < m_components.size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(m_components[i].get());
        if (b && b->is_active_and_enabled() && b->has_operation(name)) {
            ++receivers;
            b->call(name, arg);
        }
    }
    return receivers;
}

void Object::send_message(const std::string& name, const Value& arg, MessageOptions options) {
    if (deliver(name, arg) == 0 && options == MessageOptions::require_receiver) {
        log::error("message \"{}\" sent to {} has no receiver", name, m_name);
    }
}

void Object::send_message_upwards(const std::string& name, const Value& arg,
                                  MessageOptions options) {
    int receivers = 0;
    for (Object* o = this; o; o = o->m_parent) {
        // The parent is read after delivery, so a receiver that reparents the object changes the
        // rest of the path. One receiver anywhere on it prevents the error.
        receivers += o->deliver(name, arg);
    }
    if (receivers == 0 && options == MessageOptions::require_receiver) {
        log::error("message \"{}\" sent upwards from {} has no receiver", name, m_name);
    }
}

}  // namespace fintide
