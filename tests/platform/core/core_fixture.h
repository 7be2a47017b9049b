#pragma once

// Small helpers shared by the engine core tests: a journal of callbacks, a behaviour that
// writes every hook into it, and a capture of the engine log.

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "support/log_capture.h"

namespace fintide::test {

// Declare it before the Engine whose behaviours write to it: shutdown calls on_destroy.
struct Journal {
    std::vector<std::string> events;
    // Kept as they come: a test that counts every frame over a long run stays linear.
    std::map<std::string, int> counts;

    void note(std::string event) {
        ++counts[event];
        events.push_back(std::move(event));
    }
    int count(const std::string& event) const {
        const auto it = counts.find(event);
        return it == counts.end() ? 0 : it->second;
    }
    // Events joined by spaces, for readable failures.
    std::string str() const {
        std::string out;
        for (const auto& e : events) {
            out += (out.empty() ? "" : " ") + e;
        }
        return out;
    }
    void clear() {
        events.clear();
        counts.clear();
    }
};

// Writes "<label>.<hook>" for every lifecycle hook. Its fields are set after add<Counting>(),
// as a builder does: on_create records what it saw of them.
class Counting : public Behaviour {
public:
    Journal* journal = nullptr;
    std::string label = "c";
    int field = 0;

    int field_at_create = -1;
    Vec3 position_at_create{-1.0f};
    float physics_dt = 0.0f;
    bool physics_flag = false;

    void on_create() override {
        field_at_create = field;
        position_at_create = object().position();
        note("create");
    }
    void on_start() override { note("start"); }
    void on_physics_step() override {
        physics_dt = engine().delta_time();
        physics_flag = engine().in_physics_step();
        note("physics");
    }
    void on_update() override { note("update"); }
    void on_late_update() override { note("late"); }
    void on_gui() override { note("gui"); }
    void on_destroy() override { note("destroy"); }

    void note(const std::string& hook) {
        if (journal) {
            journal->note(label + "." + hook);
        }
    }
};

inline void step_frames(Engine& engine, int frames, float dt = 0.02f) {
    for (int i = 0; i < frames; ++i) {
        engine.step(dt);
    }
}

}  // namespace fintide::test
