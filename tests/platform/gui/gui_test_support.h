/*
 * Shared fixture for the GUI tests: an engine with input, the GUI and one scripted behaviour whose
 * on_gui calls a function the test supplies. frames() advances the engine, and the other helpers
 * feed pointer clicks or look up results by caption, text or rectangle. Trace lines are collected
 * from SetUp on, so presses can be counted afterwards.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/gui/gui.h"
#include "platform/input/input.h"

namespace fintide::test {

// Runs a function as its on_gui.
class GuiScript : public Behaviour {
public:
    std::function<void()> draw;
    void on_gui() override {
        // Frames may run before a test has set the function; calling an empty std::function would
        // throw.
        if (draw) {
            draw();
        }
    }
};

// An engine with input and the GUI on the null back end, one behaviour drawing `draw`.
class GuiFixture : public ::testing::Test {
protected:
    // Declared first because the members below are initialised from it. The references point to
    // objects that the engine owns.
    Engine engine;
    Input& input = engine.add_service(std::make_unique<Input>());
    Gui& gui = engine.add_service(std::make_unique<Gui>(engine));
    GuiScript& script = engine.create_object("ui").add<GuiScript>();
    std::vector<nlohmann::json> trace;

    void SetUp() override {
        engine.trace().add_sink([this](const nlohmann::json& line) { trace.push_back(line); });
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) {
            engine.step(0.02f);
        }
    }
    Rect rect(const std::string& caption) {
        const ControlRecord* r = gui.find(caption);
        // A missing caption fails the test but returns an empty rectangle, so the remaining checks
        // still run.
        EXPECT_NE(r, nullptr) << "no control \"" << caption << "\"";
        return r ? r->rect : Rect{};
    }
    // A pointer click: down in one frame, up in the next, at `p`.
    void click(Vec2 p) {
        input.set_pointer({p.x, p.y, 0.0f});
        input.set_pointer_button(true);
        frames();
        // The release gets a step of its own, because a click needs the button seen down in one
        // frame and up in a later one.
        input.set_pointer_button(false);
        frames();
    }
    int presses(const std::string& caption) const {
        // Counts over the whole test, as the trace is not cleared between frames.
        int n = 0;
        for (const auto& line : trace) {
            n += line["event"] == "gui_press" && line["caption"] == caption ? 1 : 0;
        }
        return n;
    }
    const DrawCommand* text_command(const std::string& text) const {
        // The first match wins. The pointer leads into the current draw list, so use it before
        // running more frames.
        for (const DrawCommand& c : gui.draw_list().commands()) {
            if (c.kind == DrawCommand::Kind::text && c.text == text) {
                return &c;
            }
        }
        return nullptr;
    }
    const DrawCommand* fill_of(Rect r) const {
        for (const DrawCommand& c : gui.draw_list().commands()) {
            // The comparison is exact, so pass the rectangle just as rect() returned it, not one
            // worked out again.
            if (c.kind == DrawCommand::Kind::rect && c.rect == r) {
                return &c;
            }
        }
        return nullptr;
    }
};

inline Vec2 centre(Rect r) {
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

}  // namespace fintide::test
