#include "platform/core/engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/core/log.h"

namespace fintide {

namespace {
// Fixed steps tolerate float drift in the accumulator, so a 0.02 s frame is one step.
constexpr double kStepEpsilon = 1e-7;
// A long hitch never runs more than this many physics steps in one frame.
constexpr int kMaxStepsPerFrame = 8;
}  // namespace

Engine::Engine(std::uint64_t seed) : m_random(seed) {}

// Runs once, whether called directly or by the destructor, and while the objects and services
// still exist, so systems can use them a last time.
void Engine::shutdown() {
    if (m_shut_down) {
        return;
    }
    m_shut_down = true;
    for (EngineSystem* s : m_systems) {
        s->shutdown(*this);
    }
}

Engine::~Engine() {
    shutdown();
    // Every object still gets on_destroy before the services go; a few passes also free
    // what those callbacks spawn.
    for (int pass = 0; pass < 4 && !m_objects.empty(); ++pass) {
        for (auto& o : m_objects) {
            o->m_destroyed = true;
        }
        // free_destroyed() does nothing unless this is set, and the loop above marks objects
        // without going through destroy().
        m_has_destroyed = true;
        free_destroyed();
    }
    m_scheduler.clear();
    // m_systems holds bare pointers to services that m_services owns, so it is emptied first.
    m_systems.clear();
    m_services.clear();
}

bool Engine::add_service_erased(std::type_index type, std::shared_ptr<void> service,
                                EngineSystem* system) {
    if (m_services.contains(type)) {
        log::error("service {} is already present; the second one is ignored", type.name());
        return false;
    }
    m_services.emplace(type, std::move(service));
    if (system) {
        m_systems.push_back(system);
    }
    return true;
}

// Ends the process, since the caller has no service to go on with.
void Engine::missing_service(const char* type) {
    std::fprintf(stderr, "fintide: engine service %s is missing; add it before use\n", type);
    std::abort();
}

// ---- objects --------------------------------------------------------------------------

Object& Engine::create_object(const std::string& name, Object* parent) {
    auto object = std::make_shared<Object>(*this, name);
    Object& ref = *object;
    m_objects.push_back(std::move(object));
    if (parent) {
        ref.set_parent(parent);
    }
    return ref;
}

Object* Engine::spawn(const std::string& name, std::optional<Vec3> position,
                      std::optional<Quat> rotation, Object* parent) {
    const TemplateBuilder* builder = m_templates.find(name);
    if (!builder) {
        log::error("spawn: no template named \"{}\"", name);
        return nullptr;
    }
    const bool outer = !m_building;
    m_building = true;
    Object& object = (*builder)(*this);
    m_building = !outer;
    object.m_template = name;
    if (parent) {
        object.set_parent(parent);
    }
    if (position) {
        object.set_position(*position);
    }
    if (rotation) {
        object.set_rotation(*rotation);
    }
    if (m_trace.enabled()) {
        const Vec3 p = object.position();
        m_trace.emit(
            "spawn",
            {{"template", name}, {"object", object.name()}, {"position", {p.x, p.y, p.z}}});
    }
    if (outer) {
        flush_lifecycle();
    }
    return &object;
}

// Marks the object and its whole subtree; the mark set before the recursion makes a second call
// return at once. Lookups and hooks skip marked objects from here on, while on_destroy waits for
// free_destroyed().
void Engine::destroy(Object& object) {
    if (object.m_destroyed) {
        return;
    }
    if (!object.m_template.empty()) {
        m_trace.emit("destroy", {{"template", object.m_template}, {"object", object.name()}});
    }
    object.m_destroyed = true;
    m_has_destroyed = true;
    for (Object* child : object.m_children) {
        destroy(*child);
    }
}

void Engine::destroy_after(Object& object, double seconds) {
    // The weak reference does not keep the object alive, so one destroyed earlier simply drops out
    // of the list. The due time is game time, which stands still while the time scale is 0.
    m_delayed_destroys.push_back({object.weak_from_this(), game_time() + seconds});
}

// Returns the first match in creation order, inactive objects included, unlike the tag searches
// below.
Object* Engine::find(const std::string& name) const {
    for (const auto& o : m_objects) {
        if (!o->m_destroyed && o->m_name == name) {
            return o.get();
        }
    }
    return nullptr;
}

Object* Engine::find_with_tag(const std::string& tag) const {
    for (const auto& o : m_objects) {
        if (!o->m_destroyed && o->m_tag == tag && o->active_in_hierarchy()) {
            return o.get();
        }
    }
    return nullptr;
}

std::vector<Object*> Engine::find_all_with_tag(const std::string& tag) const {
    std::vector<Object*> out;
    for (const auto& o : m_objects) {
        if (!o->m_destroyed && o->m_tag == tag && o->active_in_hierarchy()) {
            out.push_back(o.get());
        }
    }
    return out;
}

std::vector<Object*> Engine::objects() const {
    std::vector<Object*> out;
    out.reserve(m_objects.size());
    for (const auto& o : m_objects) {
        if (!o->m_destroyed) {
            out.push_back(o.get());
        }
    }
    return out;
}

// Systems hear of a component at once, but a behaviour is queued. Outside a build it gets
// on_create before this returns if its object is active; during a build it waits until the builder
// has set its fields.
void Engine::component_attached(Component& component) {
    for (EngineSystem* s : m_systems) {
        s->component_added(component);
    }
    auto* behaviour = dynamic_cast<Behaviour*>(&component);
    if (!behaviour) {
        return;
    }
    m_behaviours.push_back(behaviour);
    m_pending_create.push_back(behaviour);
    if (!m_building) {
        flush_lifecycle();
    }
}

void Engine::flush_lifecycle() {
    // on_create may add behaviours or spawn: repeat until a pass creates nothing new.
    bool progressed = true;
    while (progressed && !m_pending_create.empty()) {
        progressed = false;
        std::vector<Behaviour*> pending;
        // Swapped out because on_create may add to m_pending_create, which would upset a loop over
        // it.
        pending.swap(m_pending_create);
        for (Behaviour* b : pending) {
            Object& o = b->object();
            if (o.m_destroyed) {
                continue;
            }
            if (!o.active_in_hierarchy()) {
                // Putting it back does not count as progress. With one active and one inactive
                // behaviour, the first pass creates the active one, the second creates none, and
                // the loop ends with the other still queued.
                m_pending_create.push_back(b);  // created when its object first becomes active
                continue;
            }
            // Set before the call, so a behaviour whose on_create fails still counts as created
            // and later gets on_destroy.
            b->m_created = true;
            progressed = true;
            guarded(*b, "on_create", [&] { b->on_create(); });
        }
    }
}

void Engine::for_each_live(void (Behaviour::*hook)(), const char* step) {
    // Snapshot: callbacks may add behaviours; destroyed ones stay allocated until end of frame.
    const std::vector<Behaviour*> snapshot = m_behaviours;
    for (Behaviour* b : snapshot) {
        if (!b->m_created || !b->is_active_and_enabled()) {
            continue;
        }
        // on_start runs just before whichever hook reaches the behaviour first, which may be a
        // physics step. The flag is set first, so a failing on_start is not tried again.
        if (!b->m_started) {
            b->m_started = true;
            guarded(*b, "on_start", [&] { b->on_start(); });
            // on_start may have disabled or destroyed its own behaviour; the hook must then be
            // skipped.
            if (!b->is_active_and_enabled()) {
                continue;
            }
        }
        guarded(*b, step, [&] { (b->*hook)(); });
    }
}

// ---- scenes ----------------------------------------------------------------------------

void Engine::load_scene(const std::string& name) {
    if (!m_scenes.has(name)) {
        log::error("load_scene: no scene named \"{}\"", name);
        return;
    }
    m_pending_scene = name;
}

void Engine::unload_scene() {
    for (auto& o : m_objects) {
        destroy(*o);
    }
    free_destroyed();
    m_delayed_destroys.clear();
}

// Replaces the scene at once. An unknown name is refused before the old scene is touched.
// Behaviours get on_create only after the builder has finished, and on_scene_loaded only after
// that, so the latter can rely on the active objects being created.
bool Engine::load_scene_now(const std::string& name) {
    const SceneBuilder* builder = m_scenes.find(name);
    if (!builder) {
        log::error("load_scene: no scene named \"{}\"", name);
        return false;
    }
    unload_scene();
    m_scene = name;
    m_trace.emit("scene", {{"name", name}});
    log::info("scene \"{}\" loading", name);
    const bool outer = !m_building;
    m_building = true;
    (*builder)(*this);
    m_building = !outer;
    flush_lifecycle();
    const std::vector<Behaviour*> snapshot = m_behaviours;
    for (Behaviour* b : snapshot) {
        if (b->m_created && b->is_active_and_enabled()) {
            guarded(*b, "on_scene_loaded", [&] { b->on_scene_loaded(name); });
        }
    }
    return true;
}

// ---- frame -----------------------------------------------------------------------------

void Engine::set_time_scale(float scale) {
    if (!std::isfinite(scale)) {
        log::error("set_time_scale({}): the time scale must be a finite number; ignored", scale);
        return;
    }
    // A negative scale is taken as 0, a pause.
    scale = std::max(scale, 0.0f);
    if (scale == m_time.time_scale) {
        return;
    }
    m_time.time_scale = scale;
    m_trace.emit("time_scale", {{"value", scale}});
}

// Spends the frame's time in fixed steps and carries the rest over. With 0.02 s steps, a 0.05 s
// frame runs two and keeps 0.01; the next such frame has 0.06 to spend and runs three.
void Engine::run_physics_steps() {
    m_fixed_accumulator += m_time.delta_time;
    const float frame_delta = m_time.delta_time;
    int steps = 0;
    while (m_fixed_accumulator + kStepEpsilon >= GameTime::fixed_delta) {
        m_fixed_accumulator -= GameTime::fixed_delta;
        if (++steps > kMaxStepsPerFrame) {
            // After eight steps the remaining backlog is thrown away, so one long hitch does not
            // burden the frames after it. A 0.2 s frame at 0.02 s steps runs eight of its ten.
            m_fixed_accumulator = 0.0;
            break;
        }
        m_in_physics = true;
        // Hooks and systems read delta_time, so it holds the fixed step here and gets the frame's
        // value back after the loop.
        m_time.delta_time = GameTime::fixed_delta;
        for_each_live(&Behaviour::on_physics_step, "on_physics_step");
        for (EngineSystem* s : m_systems) {
            s->physics_step(*this);
        }
        m_in_physics = false;
    }
    // The tolerance can let a step start slightly short of time, leaving a tiny negative rest.
    m_fixed_accumulator = std::max(m_fixed_accumulator, 0.0);
    m_time.delta_time = frame_delta;
}

void Engine::step(float real_dt) {
    // A NaN or infinite frame time would poison game time for good.
    if (!std::isfinite(real_dt) || real_dt < 0.0f) {
        real_dt = 0.0f;
    }
    m_time.unscaled_delta = real_dt;
    m_time.delta_time = real_dt * m_time.time_scale;
    m_time.time += m_time.delta_time;
    ++m_time.frame;
    m_scheduler.begin_frame(m_time.frame);
    m_trace.set_clock(m_time.time, m_time.frame);

    for (EngineSystem* s : m_systems) {
        s->begin_frame(*this);
    }
    flush_lifecycle();
    run_physics_steps();
    for_each_live(&Behaviour::on_update, "on_update");
    if (m_time.time_scale > 0.0f) {
        m_scheduler.run(m_time.time);
        for (auto& d : m_delayed_destroys) {
            if (auto o = d.object.lock(); o && d.due <= m_time.time) {
                destroy(*o);
                d.object.reset();
            }
        }
        std::erase_if(m_delayed_destroys,
                      [](const DelayedDestroy& d) { return d.object.expired(); });
    }
    for_each_live(&Behaviour::on_late_update, "on_late_update");
    for (EngineSystem* s : m_systems) {
        s->network(*this);
    }
    for (EngineSystem* s : m_systems) {
        s->render(*this);
    }
    for_each_live(&Behaviour::on_gui, "on_gui");
    for (EngineSystem* s : m_systems) {
        s->gui(*this);
    }
    for (EngineSystem* s : m_systems) {
        s->end_frame(*this);
    }
    free_destroyed();
    if (m_pending_scene) {
        std::string name = std::move(*m_pending_scene);
        m_pending_scene.reset();
        load_scene_now(name);
    }
}

void Engine::free_destroyed() {
    // on_destroy may destroy more objects: take them out of the list batch by batch until a
    // pass finds none, so each freed object got its on_destroy and left its parent's children.
    std::vector<std::shared_ptr<Object>> doomed;
    while (m_has_destroyed) {
        m_has_destroyed = false;
        // Start of this pass's batch, so objects from earlier passes do not get on_destroy twice.
        const std::size_t first = doomed.size();
        for (auto& o : m_objects) {
            if (o->m_destroyed) {
                doomed.push_back(o);
            }
        }
        std::erase_if(m_objects, [](const std::shared_ptr<Object>& o) { return o->m_destroyed; });
        for (std::size_t i = first; i < doomed.size(); ++i) {
            Object& o = *doomed[i];
            for (auto& c : o.m_components) {
                // A behaviour whose object never became active had no on_create and gets no
                // on_destroy; a disabled one that was created does.
                if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->m_created) {
                    guarded(*b, "on_destroy", [&] { b->on_destroy(); });
                }
            }
            for (EngineSystem* s : m_systems) {
                s->object_destroyed(o);
            }
        }
    }
    if (doomed.empty()) {
        return;
    }
    m_scheduler.forget_dead();
    // These filters read each behaviour's object, so they must run while `doomed` still holds the
    // objects.
    std::erase_if(m_behaviours, [](Behaviour* b) { return b->object().m_destroyed; });
    std::erase_if(m_pending_create, [](Behaviour* b) { return b->object().m_destroyed; });
    for (auto& o : doomed) {
        // Only a surviving parent needs its child list mended; a destroyed one is freed along with
        // it.
        if (o->m_parent && !o->m_parent->m_destroyed) {
            std::erase(o->m_parent->m_children, o.get());
        }
    }
    // `doomed` goes last: objects are freed here, after no list points at them.
}

// Only logs: the behaviour stays enabled, so its later hooks still run.
void Engine::report_error(Behaviour& behaviour, const char* step, const char* what) {
    log::error("{} on \"{}\": {}; that step was abandoned", step, behaviour.object().name(), what);
}

}  // namespace fintide
