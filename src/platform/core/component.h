#pragma once

#include <memory>

namespace fintide {

class Engine;
class Object;

// Anything attached to a scene object: colliders, movers, widgets, sound sources and the
// game's behaviours. A component belongs to exactly one object and dies with it.
class Component {
public:
    virtual ~Component() = default;
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Object& object() const { return *m_object; }
    Engine& engine() const;

    bool enabled() const { return m_enabled; }
    void set_enabled(bool enabled) { m_enabled = enabled; }
    // Enabled, on an object that is active in the hierarchy and not being destroyed.
    bool is_active_and_enabled() const;

private:
    friend class Object;
    Object* m_object = nullptr;
    bool m_enabled = true;
};

}  // namespace fintide
