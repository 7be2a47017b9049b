#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "values/value.h"

namespace fintide {

class Behaviour;

enum class MessageOptions : std::uint8_t { require_receiver, dont_require_receiver };

// A scene object: a name, a tag, a place in the tree, activation, a transform and its
// components. Created only through Engine (create_object, spawn, scene builders).
class Object : public std::enable_shared_from_this<Object> {
public:
    Object(Engine& engine, std::string name);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Engine& engine() const { return m_engine; }
    const std::string& name() const { return m_name; }
    void set_name(std::string name) { m_name = std::move(name); }
    const std::string& tag() const { return m_tag; }
    void set_tag(std::string tag) { m_tag = std::move(tag); }
    bool compare_tag(const std::string& tag) const { return m_tag == tag; }
    // The spawn template this object was made from; empty for scene objects.
    const std::string& template_name() const { return m_template; }

    ObjectRef ref() { return ObjectRef(weak_from_this(), this); }

    // Tree. Reparenting keeps the world pose. Changes are safe during a traversal of the
    // engine's object list (the list is a snapshot) but not during one of `children()`.
    Object* parent() const { return m_parent; }
    void set_parent(Object* parent);
    const std::vector<Object*>& children() const { return m_children; }
    Object* find_child(const std::string& name) const;

    // Activation: an object is active in the hierarchy when it and all its parents are.
    bool active_self() const { return m_active; }
    bool active_in_hierarchy() const;
    void set_active(bool active);
    // Destroy() was called on it: it gets no further callbacks and goes at the end of frame.
    bool is_destroyed() const { return m_destroyed; }

    // Transform: local pose relative to the parent; world pose derived from the chain.
    Vec3 local_position() const { return m_position; }
    Quat local_rotation() const { return m_rotation; }
    Vec3 local_scale() const { return m_scale; }
    void set_local_position(Vec3 p) {
        m_position = p;
        invalidate_world();
    }
    void set_local_rotation(Quat r) {
        m_rotation = glm::normalize(r);
        invalidate_world();
    }
    void set_local_scale(Vec3 s) {
        m_scale = s;
        invalidate_world();
    }
    Vec3 position() const;
    Quat rotation() const;
    void set_position(Vec3 world);
    void set_rotation(Quat world);
    Vec3 forward() const;  // world +Z of the object
    Vec3 right() const;    // world +X
    Vec3 up() const;       // world +Y
    // The product of the local scales up the chain, axis by axis.
    Vec3 lossy_scale() const;
    Vec3 transform_point(Vec3 local) const;

    // Components.
    template <class T, class... Args>
    T& add(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& result = *component;
        attach(std::move(component));
        return result;
    }
    template <class T>
    T* get() const {
        for (const auto& c : m_components) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T>
    Ref<T> get_ref() {
        return Ref<T>(weak_from_this(), get<T>());
    }
    // Depth-first, this object first; inactive children included.
    template <class T>
    T* get_in_children() const {
        if (T* t = get<T>()) {
            return t;
        }
        for (Object* child : m_children) {
            if (T* t = child->get_in_children<T>()) {
                return t;
            }
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

    // Messages by name: every behaviour of this object (or of it and each parent upwards)
    // that has the operation gets it. With require_receiver, finding none is logged.
    void send_message(const std::string& name, const Value& arg = {},
                      MessageOptions options = MessageOptions::require_receiver);
    void send_message_upwards(const std::string& name, const Value& arg = {},
                              MessageOptions options = MessageOptions::require_receiver);

private:
    friend class Engine;
    void attach(std::unique_ptr<Component> component);
    int deliver(const std::string& name, const Value& arg);
    // The world pose is cached. Invariant: a stale object's descendants are all stale, so
    // invalidating stops at the first one that already is.
    void invalidate_world();
    void refresh_world() const;

    Engine& m_engine;
    std::string m_name;
    std::string m_tag = "Untagged";
    std::string m_template;
    Object* m_parent = nullptr;
    std::vector<Object*> m_children;
    bool m_active = true;
    bool m_destroyed = false;
    Vec3 m_position{0.0f};
    Quat m_rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 m_scale{1.0f};
    mutable Vec3 m_world_position{0.0f};
    mutable Quat m_world_rotation{1.0f, 0.0f, 0.0f, 0.0f};
    mutable Vec3 m_world_scale{1.0f};
    mutable bool m_world_stale = true;
    std::vector<std::unique_ptr<Component>> m_components;
};

}  // namespace fintide
