#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace fintide {

// A timed routine: a coroutine that runs in steps across frames. Write it as a member
// function returning Routine and `co_await wait_seconds(s)` or `co_await next_frame()`
// between steps. The scheduler owns a started routine and destroys its frame when the
// routine finishes, is stopped, or its behaviour is destroyed, so a routine's `this` is
// valid whenever it runs.
class Routine {
public:
    struct Wait {
        enum class Kind : unsigned char { none, seconds, frame } kind = Kind::none;
        double seconds = 0.0;
    };

    struct promise_type {
        Wait wait;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        // Suspended at first: the scheduler runs the first step when it starts the routine.
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_handle(h) {}
    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            reset();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(m_handle); }
    bool done() const { return !m_handle || m_handle.done(); }
    Handle handle() const { return m_handle; }
    const Wait& wait() const { return m_handle.promise().wait; }

    // Runs the next step; rethrows what the step threw (the caller logs it and ends the routine).
    void resume() {
        m_handle.promise().wait = {};
        m_handle.resume();
        if (auto error = std::exchange(m_handle.promise().error, nullptr)) {
            std::rethrow_exception(error);
        }
    }

private:
    void reset() {
        if (m_handle) {
            m_handle.destroy();
            m_handle = {};
        }
    }

    Handle m_handle;
};

struct WaitAwaiter {
    Routine::Wait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = wait; }
    void await_resume() const noexcept {}
};

// Resume after `seconds` of game time (never sooner than the next frame).
inline WaitAwaiter wait_seconds(double seconds) {
    return {{Routine::Wait::Kind::seconds, seconds}};
}
// Resume on the next frame.
inline WaitAwaiter next_frame() {
    return {{Routine::Wait::Kind::frame, 0.0}};
}

}  // namespace fintide
