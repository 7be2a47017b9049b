#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/routine.h"
#include "values/value.h"

namespace fintide {

class Behaviour;

// The operations a behaviour offers by name: messages, deferred calls, routines started by
// name, remote calls and button bindings all look them up here. Each takes at most one
// argument; an argument of the wrong type throws EngineError, which abandons that call.
// Other players reach only the operations added with add_remote(): the rest (damage dealt in
// the local player's name, team swaps, scene loads) are this machine's own.
class OperationTable {
public:
    using Call = std::function<void(Behaviour&, const Value&)>;

    template <class B>
    void add(const std::string& name, void (B::*fn)()) {
        m_calls[name] = [fn](Behaviour& self, const Value&) { (static_cast<B&>(self).*fn)(); };
    }

    template <class B, class A>
    void add(const std::string& name, void (B::*fn)(A)) {
        m_calls[name] = [fn](Behaviour& self, const Value& arg) {
            (static_cast<B&>(self).*fn)(convert<std::remove_cvref_t<A>>(arg));
        };
    }

    // A routine by name: calling it starts the routine on the behaviour, under that name.
    template <class B>
    void add(const std::string& name, Routine (B::*fn)()) {
        m_calls[name] = [fn, name](Behaviour& self, const Value&) {
            start_named_routine(self, name, (static_cast<B&>(self).*fn)());
        };
    }

    // An operation other players may call: a remote call's receiver.
    template <class B, class F>
    void add_remote(const std::string& name, F B::*fn) {
        add(name, fn);
        m_remote.insert(name);
    }

    bool has(const std::string& name) const { return m_calls.contains(name); }
    bool remote(const std::string& name) const { return m_remote.contains(name); }
    // Every name, sorted.
    std::vector<std::string> names() const;
    // Returns false when there is no such operation.
    bool call(Behaviour& self, const std::string& name, const Value& arg) const;

private:
    static void start_named_routine(Behaviour& self, const std::string& name, Routine routine);

    template <class T>
    static T convert(const Value& v) {
        if constexpr (std::is_same_v<T, Value>) {
            return v;
        } else if constexpr (std::is_same_v<T, bool>) {
            return v.as_bool();
        } else if constexpr (std::is_same_v<T, int>) {
            return v.as_int();
        } else if constexpr (std::is_same_v<T, float>) {
            return v.as_float();
        } else if constexpr (std::is_same_v<T, double>) {
            return v.as_double();
        } else if constexpr (std::is_same_v<T, std::string>) {
            return v.as_string();
        } else if constexpr (std::is_same_v<T, Vec3>) {
            return v.as_vec3();
        } else if constexpr (std::is_same_v<T, Quat>) {
            return v.as_quat();
        } else if constexpr (std::is_same_v<T, PlayerRef>) {
            return v.as_player();
        } else {
            static_assert(sizeof(T) == 0, "unsupported operation argument type");
        }
    }

    std::unordered_map<std::string, Call> m_calls;
    std::unordered_set<std::string> m_remote;
};

}  // namespace fintide
