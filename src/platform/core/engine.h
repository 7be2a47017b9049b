#pragma once

#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/engine_system.h"
#include "platform/core/game_time.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/core/registry.h"
#include "platform/core/scheduler.h"
#include "platform/core/trace.h"

namespace fintide {

// The engine: owns the scene objects, runs the frame, holds the registries, the clock, the
// random generator, the trace and the services (prefs, physics, input, ...) by type.
//
// Frame order of step(): begin_frame of systems (input) → fixed steps of 0.02 s of game
// time (physics-step callbacks, then systems' physics_step: physics and contact callbacks)
// → per-frame callbacks → due deferred calls and routines → after-frame callbacks →
// systems' network → render → GUI (on_gui callbacks, then systems' gui) → end of frame
// (destroys, then a requested scene load).
class Engine {
public:
    explicit Engine(std::uint64_t seed = 1);
    ~Engine();  // shuts down first
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The game is closing: each system's shutdown, once, before anything is freed. Every way
    // out (a closed window, QUIT, a stop signal, the end of a timed run) passes here.
    void shutdown();

    // Services by type. A service that is also an EngineSystem takes its turn in the frame.
    template <class T>
    T& add_service(std::unique_ptr<T> service) {
        T& ref = *service;
        if (!add_service_erased(std::type_index(typeid(T)),
                                std::shared_ptr<void>(std::move(service)), as_system(&ref))) {
            return *find_service<T>();  // the one already there; the new one is gone
        }
        return ref;
    }
    template <class T>
    T* find_service() const {
        auto it = m_services.find(std::type_index(typeid(T)));
        return it == m_services.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    template <class T>
    T& service() const {
        T* s = find_service<T>();
        if (!s) {
            missing_service(typeid(T).name());
        }
        return *s;
    }

    // Objects.
    Object& create_object(const std::string& name, Object* parent = nullptr);
    // Copies template `name` into the scene at the template's own pose, or at the given one.
    Object* spawn(const std::string& name, std::optional<Vec3> position = std::nullopt,
                  std::optional<Quat> rotation = std::nullopt, Object* parent = nullptr);
    Object* spawn(const Template& tmpl, std::optional<Vec3> position = std::nullopt,
                  std::optional<Quat> rotation = std::nullopt, Object* parent = nullptr) {
        return spawn(tmpl.name, position, rotation, parent);
    }
    // Marks the object and its children destroyed now; they are freed at the end of frame.
    void destroy(Object& object);
    void destroy_after(Object& object, double seconds);
    Object* find(const std::string& name) const;
    Object* find_with_tag(const std::string& tag) const;
    std::vector<Object*> find_all_with_tag(const std::string& tag) const;
    // Every live object, in creation order. A snapshot is safe to iterate while the scene changes.
    std::vector<Object*> objects() const;
    std::size_t object_count() const { return m_objects.size(); }

    // Scenes. load_scene() takes effect at the end of the frame; load_scene_now() at once
    // (start-up, tests). Unknown names are logged and ignored.
    SceneRegistry& scenes() { return m_scenes; }
    TemplateRegistry& templates() { return m_templates; }
    void load_scene(const std::string& name);
    bool load_scene_now(const std::string& name);
    const std::string& scene_name() const { return m_scene; }

    // Frame.
    void step(float real_dt);
    const GameTime& time() const { return m_time; }
    double game_time() const { return m_time.time; }
    float delta_time() const { return m_time.delta_time; }
    void set_time_scale(float scale);
    float time_scale() const { return m_time.time_scale; }
    // True inside the fixed-step phase (behaviours read delta_time as the fixed step there).
    bool in_physics_step() const { return m_in_physics; }

    Random& random() { return m_random; }
    Trace& trace() { return m_trace; }
    Scheduler& scheduler() { return m_scheduler; }

    // Runs `fn` for a callback of `behaviour`, turning an EngineError into a log line that
    // names the behaviour and the step, so only that step is abandoned.
    template <class Fn>
    void guarded(Behaviour& behaviour, const char* step, Fn&& fn) {
        try {
            fn();
        } catch (const EngineError& e) {
            report_error(behaviour, step, e.what());
        }
    }
    void report_error(Behaviour& behaviour, const char* step, const char* what);

    // Every live behaviour (snapshot), for systems that dispatch callbacks.
    std::vector<Behaviour*> behaviours() const { return m_behaviours; }

private:
    friend class Object;
    // False (logged) when a service of that type is already present.
    bool add_service_erased(std::type_index type, std::shared_ptr<void> service,
                            EngineSystem* system);
    template <class T>
    static EngineSystem* as_system(T* service) {
        if constexpr (std::is_base_of_v<EngineSystem, T>) {
            return service;
        } else {
            return nullptr;
        }
    }
    [[noreturn]] static void missing_service(const char* type);

    void component_attached(Component& component);
    void flush_lifecycle();
    void run_physics_steps();
    void for_each_live(void (Behaviour::*hook)(), const char* step);
    void free_destroyed();
    void unload_scene();

    GameTime m_time;
    Random m_random;
    Trace m_trace;
    Scheduler m_scheduler;
    SceneRegistry m_scenes;
    TemplateRegistry m_templates;
    std::string m_scene;
    std::optional<std::string> m_pending_scene;
    double m_fixed_accumulator = 0.0;
    bool m_in_physics = false;
    bool m_building = false;  // inside a scene or template builder: hold back on_create

    struct DelayedDestroy {
        std::weak_ptr<Object> object;
        double due;
    };
    std::vector<DelayedDestroy> m_delayed_destroys;
    std::vector<std::shared_ptr<Object>> m_objects;
    std::vector<Behaviour*> m_behaviours;
    std::vector<Behaviour*> m_pending_create;
    bool m_has_destroyed = false;
    bool m_shut_down = false;

    std::unordered_map<std::type_index, std::shared_ptr<void>> m_services;
    std::vector<EngineSystem*> m_systems;
};

}  // namespace fintide
