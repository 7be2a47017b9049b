#pragma once

#include <memory>

namespace fintide {

class Object;

// A field that points at a scene object or at one of its components. It never dangles:
// once the object is destroyed, get() gives nullptr and the ref tests false.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(std::weak_ptr<Object> owner, T* target) : m_owner(std::move(owner)), m_target(target) {}

    T* get() const { return m_owner.expired() ? nullptr : m_target; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& other) const { return get() == other.get(); }

private:
    std::weak_ptr<Object> m_owner;
    T* m_target = nullptr;
};

using ObjectRef = Ref<Object>;

}  // namespace fintide
