#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/routine.h"

namespace fintide {

class Behaviour;
class Object;

// Deferred calls by name and timed routines. Entries hold a weak handle to the behaviour's
// object, so a destroyed behaviour's calls and routines simply never run again.
class Scheduler {
public:
    void invoke(Behaviour& owner, const std::string& name, double due, double period);
    void cancel(const Behaviour& owner, const std::string& name);
    void cancel_all(const Behaviour& owner);
    bool is_invoking(const Behaviour& owner, const std::string& name) const;

    void start(Behaviour& owner, Routine routine, const std::string& name, double now);
    void stop(const Behaviour& owner, const std::string& name);
    void stop_all(const Behaviour& owner);

    // The engine's frame number; call at the start of each frame, before any callback.
    // A routine that stepped in this frame resumes no sooner than the next one.
    void begin_frame(std::uint64_t frame) { m_frame = frame; }
    // Runs what is due at game time `now` (deferred calls first, in due order, then
    // routines). Entries added while running wait for the next frame.
    void run(double now);
    // Drops the entries of destroyed objects: call before freeing them, so a routine's frame
    // (and its locals' destructors, which may touch the behaviour) goes while `this` is valid.
    void forget_dead();
    void clear();
    std::size_t pending() const { return m_calls.size() + m_routines.size(); }

private:
    struct Call {
        std::weak_ptr<Object> object;
        Behaviour* owner;
        std::string name;
        double due;
        double period;  // 0: once
        std::uint64_t order;
        bool cancelled = false;
    };
    struct Running {
        std::weak_ptr<Object> object;
        Behaviour* owner;
        std::string name;
        Routine routine;
        double resume_at;
        std::uint64_t stepped_frame = 0;  // engine frame of its last step
        bool stopped = false;
    };

    static bool alive(const std::weak_ptr<Object>& object);
    void step_routine(Running& r, double now);

    std::vector<Call> m_calls;
    std::vector<std::unique_ptr<Running>> m_routines;
    std::uint64_t m_order = 0;
    std::uint64_t m_frame = 0;
    bool m_running = false;
};

}  // namespace fintide
