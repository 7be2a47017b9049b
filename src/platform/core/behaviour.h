#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/operation_table.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace fintide {

class Collider;

// A component with a script: the engine calls its lifecycle hooks in the frame order of
// the engine (see Engine::step). Nothing is called while it is disabled or its object is
// inactive, except on_destroy.
class Behaviour : public Component {
public:
    // Once, when the behaviour comes to life: after its scene or template has set every field,
    // or at once for a behaviour added to a live object.
    virtual void on_create() {}
    // Once, before the behaviour's first per-frame or physics-step callback.
    virtual void on_start() {}
    virtual void on_update() {}
    virtual void on_late_update() {}
    virtual void on_physics_step() {}
    // Contacts: `other` is the collider of the other object; valid only during the call.
    virtual void on_trigger_enter(Collider& /*other*/) {}
    virtual void on_trigger_stay(Collider& /*other*/) {}
    virtual void on_trigger_exit(Collider& /*other*/) {}
    virtual void on_collision_enter(Collider& /*other*/) {}
    virtual void on_gui() {}
    virtual void on_destroy() {}
    // After a scene finished loading (this behaviour survived it, or belongs to it).
    virtual void on_scene_loaded(const std::string& /*scene*/) {}

    // Lists the behaviour's operations by name. Called once per behaviour.
    virtual void operations(OperationTable& /*table*/) {}

    // Operations by name on this behaviour.
    bool has_operation(const std::string& name);
    bool has_remote_operation(const std::string& name);  // added with add_remote()
    std::vector<std::string> operation_names();          // sorted
    // False when there is no such operation; an EngineError inside is logged, not thrown.
    bool call(const std::string& name, const Value& arg = {});

    // Deferred calls by name, in game time; they stop while the time scale is 0. A name the
    // behaviour has no operation for is logged at once and not scheduled.
    void invoke(const std::string& name, double delay);
    void invoke_repeating(const std::string& name, double delay, double period);
    void cancel_invoke(const std::string& name);
    void cancel_invoke();
    bool is_invoking(const std::string& name) const;

    // Timed routines. A routine started by name can be stopped by that name.
    void start_routine(Routine routine, const std::string& name = {});
    void start_routine(const std::string& operation);
    void stop_routine(const std::string& name);
    void stop_all_routines();

    bool created() const { return m_created; }
    bool started() const { return m_started; }

private:
    friend class Engine;
    const OperationTable& table();
    bool invokable(const std::string& name);  // logs an unknown name

    bool m_created = false;
    bool m_started = false;
    bool m_table_built = false;
    OperationTable m_table;
};

}  // namespace fintide
