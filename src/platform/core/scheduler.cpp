#include "platform/core/scheduler.h"

#include <algorithm>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"

namespace fintide {

bool Scheduler::alive(const std::weak_ptr<Object>& object) {
    auto o = object.lock();
    return o && !o->is_destroyed();
}

void Scheduler::invoke(Behaviour& owner, const std::string& name, double due, double period) {
    m_calls.push_back({owner.object().weak_from_this(), &owner, name, due, period, m_order++});
}

void Scheduler::cancel(const Behaviour& owner, const std::string& name) {
    for (Call& c : m_calls) {
        if (c.owner == &owner && c.name == name) {
            c.cancelled = true;
        }
    }
}

void Scheduler::cancel_all(const Behaviour& owner) {
    for (Call& c : m_calls) {
        if (c.owner == &owner) {
            c.cancelled = true;
        }
    }
}

bool Scheduler::is_invoking(const Behaviour& owner, const std::string& name) const {
    return std::any_of(m_calls.begin(), m_calls.end(), [&](const Call& c) {
        return c.owner == &owner && c.name == name && !c.cancelled && alive(c.object);
    });
}

void Scheduler::start(Behaviour& owner, Routine routine, const std::string& name, double now) {
    auto running = std::make_unique<Running>(
        Running{owner.object().weak_from_this(), &owner, name, std::move(routine), now});
    // The first step runs at once, up to the routine's first wait.
    step_routine(*running, now);
    if (!running->stopped && !running->routine.done()) {
        m_routines.push_back(std::move(running));
    }
}

void Scheduler::step_routine(Running& r, double now) {
    r.stepped_frame = m_frame;
    try {
        r.routine.resume();
    } catch (const EngineError& e) {
        r.owner->engine().report_error(*r.owner, r.name.empty() ? "routine" : r.name.c_str(),
                                       e.what());
        r.stopped = true;
        return;
    }
    if (r.routine.done()) {
        r.stopped = true;
        return;
    }
    const Routine::Wait& wait = r.routine.wait();
    // A frame wait resumes at the next run; a seconds wait once game time has passed it.
    r.resume_at = wait.kind == Routine::Wait::Kind::seconds ? now + wait.seconds : now;
}

void Scheduler::stop(const Behaviour& owner, const std::string& name) {
    for (auto& r : m_routines) {
        if (r->owner == &owner && r->name == name) {
            r->stopped = true;
        }
    }
}

void Scheduler::stop_all(const Behaviour& owner) {
    for (auto& r : m_routines) {
        if (r->owner == &owner) {
            r->stopped = true;
        }
    }
}

void Scheduler::run(double now) {
    if (m_running) {
        return;
    }
    m_running = true;

    // Deferred calls due now, in due order. Calls added meanwhile wait for the next run.
    std::vector<std::size_t> due;
    for (std::size_t i = 0; i < m_calls.size(); ++i) {
        if (!m_calls[i].cancelled && m_calls[i].due <= now) {
            due.push_back(i);
        }
    }
    std::sort(due.begin(), due.end(), [&](std::size_t a, std::size_t b) {
        return m_calls[a].due != m_calls[b].due ? m_calls[a].due < m_calls[b].due
                                                : m_calls[a].order < m_calls[b].order;
    });
    for (std::size_t i : due) {
        // Index access each time: a call may invoke() and grow the vector.
        if (m_calls[i].cancelled || !alive(m_calls[i].object)) {
            m_calls[i].cancelled = true;
            continue;
        }
        Behaviour* owner = m_calls[i].owner;
        std::string name = m_calls[i].name;
        if (m_calls[i].period > 0.0) {
            m_calls[i].due += m_calls[i].period;
        } else {
            m_calls[i].cancelled = true;
        }
        if (!owner->object().active_in_hierarchy()) {
            continue;
        }
        owner->call(name);  // the name was checked when it was invoked
    }
    std::erase_if(m_calls, [](const Call& c) { return c.cancelled || !alive(c.object); });

    // Routines that existed before this run and whose wait is over.
    const std::size_t count = m_routines.size();
    for (std::size_t i = 0; i < count; ++i) {
        Running& r = *m_routines[i];
        if (r.stopped || !alive(r.object)) {
            r.stopped = true;
            continue;
        }
        // A routine that stepped in this frame (started this frame) waits a frame.
        if (r.stepped_frame == m_frame || r.resume_at > now ||
            !r.owner->object().active_in_hierarchy()) {
            continue;
        }
        step_routine(r, now);
    }
    std::erase_if(m_routines, [](const std::unique_ptr<Running>& r) {
        return r->stopped || !alive(r->object);
    });
    m_running = false;
}

void Scheduler::forget_dead() {
    if (m_running) {
        // A routine may be mid-step: mark now, run() erases at its end.
        for (auto& r : m_routines) {
            r->stopped = r->stopped || !alive(r->object);
        }
        return;
    }
    std::erase_if(m_calls, [](const Call& c) { return c.cancelled || !alive(c.object); });
    std::erase_if(m_routines, [](const std::unique_ptr<Running>& r) {
        return r->stopped || !alive(r->object);
    });
}

void Scheduler::clear() {
    m_calls.clear();
    m_routines.clear();
}

}  // namespace fintide
