/*
 * Checks the label, slider, progress bar, toggle and button components through their own values
 * and the trace lines the engine emits. The base fixture installs a trace sink before each test
 * body, so a test changes a widget and then counts events or reads the newest line. The button
 * fixture adds a target object with two receivers. A press finds an operation by name on the
 * target's components and calls it, and the receivers record what reached them.
 */
#include "platform/gui/widgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "support/log_capture.h"

namespace fintide {
namespace {

using test::LogCapture;

// Buttons reach these methods only through the strings in operations(), so a renamed entry breaks
// the lookup at run time and not the build.
class Receiver : public Behaviour {
public:
    int clicks = 0;
    std::vector<int> amounts;
    void click() { ++clicks; }
    void add(int amount) { amounts.push_back(amount); }
    void operations(OperationTable& table) override {
        table.add("Click", &Receiver::click);
        table.add("Add", &Receiver::add);
    }
};

class WidgetsTest : public ::testing::Test {
protected:
    Engine engine;
    std::vector<nlohmann::json> trace;

    void SetUp() override {
        // Lines are kept in the order they are emitted, so trace.back() is the latest event of any
        // kind.
        engine.trace().add_sink([this](const nlohmann::json& line) { trace.push_back(line); });
    }
    int count(const std::string& event) const {
        int n = 0;
        for (const auto& line : trace) {
            n += line["event"] == event ? 1 : 0;
        }
        return n;
    }
};

TEST_F(WidgetsTest, LabelTracesOnlyChanges) {
    Label& label = engine.create_object("Score").add<Label>();
    label.set_text("Level 1");
    label.set_text("Level 1");
    label.set_text("Level 2");
    // Three calls give two lines, because the repeated "Level 1" equals the stored text.
    ASSERT_EQ(count("label"), 2);
    EXPECT_EQ(trace.back()["object"], "Score");
    EXPECT_EQ(trace.back()["text"], "Level 2");
    EXPECT_EQ(label.text(), "Level 2");
}

TEST_F(WidgetsTest, SliderClampsAndSnaps) {
    struct Case {
        float min, max;
        int steps;
        float in, out;
    };
    // Steps cut the range into equal parts and the value goes to the nearest mark. For 0..10 in 4
    // parts a part is 2.5 wide: 3.6 / 2.5 = 1.44 rounds to 1 and gives 2.5, while 3.8 / 2.5 = 1.52
    // rounds to 2 and gives 5. Zero steps means clamping only. The range 2..2 has parts of zero
    // width and must still give 2, and NaN falls back to the minimum.
    const std::vector<Case> cases = {
        {0, 1, 0, 0.37f, 0.37f}, {0, 1, 0, -2, 0},    {0, 1, 0, 5, 1},
        {0, 10, 4, 3.6f, 2.5f},  {0, 10, 4, 3.8f, 5}, {0, 10, 4, 99, 10},
        {2, 2, 3, 7, 2},         {-1, 1, 2, 0.4f, 0}, {0, 1, 0, NAN, 0},
    };
    Object& o = engine.create_object("slider");
    for (const Case& c : cases) {
        Slider& s = o.add<Slider>();
        s.min = c.min;
        s.max = c.max;
        s.steps = c.steps;
        s.set_value(c.in);
        EXPECT_FLOAT_EQ(s.value(), c.out)
            << c.min << ".." << c.max << "/" << c.steps << " " << c.in;
    }
}

TEST_F(WidgetsTest, ProgressBarFillIsClamped) {
    ProgressBar& bar = engine.create_object("hunger").add<ProgressBar>();
    // NaN fails every ordered comparison, so a plain clamp can let it through; the bar must read
    // it as empty.
    const std::vector<std::pair<float, float>> cases = {
        {0.5f, 0.5f}, {1.1f, 1.0f}, {-0.2f, 0.0f}, {NAN, 0.0f}, {INFINITY, 1.0f}};
    for (auto [value, fill] : cases) {
        bar.value = value;
        EXPECT_EQ(bar.fill(), fill) << value;
    }
}

TEST_F(WidgetsTest, ToggleTracesOnChange) {
    Toggle& toggle = engine.create_object("Sound").add<Toggle>();
    toggle.set_value(false);
    // A new toggle is already off, so setting it to false is no change.
    EXPECT_EQ(count("toggle"), 0);
    toggle.set_value(true);
    toggle.set_value(true);
    ASSERT_EQ(count("toggle"), 1);
    EXPECT_EQ(trace.back()["object"], "Sound");
    EXPECT_EQ(trace.back()["value"], true);
}

class ButtonTest : public WidgetsTest {
protected:
    // These references are initialised from top to bottom, after the base fixture's engine, and
    // each component needs the object above it.
    Object& button_object = engine.create_object("Play");
    Button& button = button_object.add<Button>();
    Object& target = engine.create_object("menu");
    Receiver& first = target.add<Receiver>();
    Receiver& second = target.add<Receiver>();
};

TEST_F(ButtonTest, PressCallsTheOperationOnEveryLiveReceiver) {
    button.bind(target.ref(), "Click");
    button.bind(target.ref(), "Add", std::int32_t{7});
    // A disabled receiver is passed over, though it sits on the same object as the enabled one.
    second.set_enabled(false);
    EXPECT_TRUE(button.press());
    EXPECT_EQ(first.clicks, 1);
    EXPECT_EQ(first.amounts, std::vector<int>{7});
    EXPECT_EQ(second.clicks, 0);
    // Two bindings ran, but the trace has one line for each press, not for each binding.
    ASSERT_EQ(count("button"), 1);
    EXPECT_EQ(trace.back()["object"], "Play");
}

TEST_F(ButtonTest, PressDoesNothingWhenItCannotBePressed) {
    button.bind(target.ref(), "Click");
    // Puts all three conditions back after the press, so each case below fails for its own reason
    // alone.
    auto attempt = [&] {
        const bool pressed = button.press();
        button.interactable = true;
        button.set_enabled(true);
        button_object.set_active(true);
        return pressed;
    };
    button.interactable = false;
    EXPECT_FALSE(attempt());
    button.set_enabled(false);
    EXPECT_FALSE(attempt());
    button_object.set_active(false);
    EXPECT_FALSE(attempt());
    Object& parent = engine.create_object("panel");
    button_object.set_parent(&parent);
    // The button's own object is still active here; an inactive parent is enough to block the
    // press.
    parent.set_active(false);
    EXPECT_FALSE(button.press());
    EXPECT_EQ(first.clicks, 0);
    EXPECT_EQ(count("button"), 0);
}

TEST_F(ButtonTest, GoneTargetsAndMissingOperationsAreLoggedNotFatal) {
    Object& doomed = engine.create_object("doomed");
    doomed.add<Receiver>();
    button.bind(doomed.ref(), "Click");
    button.bind(target.ref(), "NoSuchOperation");
    button.bind(target.ref(), "Add", "not a number");
    button.bind(target.ref(), "Click");
    // The binding outlives its target, so the press meets a reference to an object that is gone.
    // The bindings after it must still run.
    engine.destroy(doomed);
    LogCapture log;
    EXPECT_TRUE(button.press());
    EXPECT_EQ(first.clicks, 1);
    EXPECT_EQ(second.clicks, 1);
    EXPECT_TRUE(first.amounts.empty());
    EXPECT_TRUE(log.contains("\"Click\" is gone")) << log.str();
    EXPECT_TRUE(log.contains("NoSuchOperation")) << log.str();
}

TEST_F(ButtonTest, AnOperationMayRebindTheButton) {
    struct Rebinder : Behaviour {
        Button* button = nullptr;
        int calls = 0;
        void go() {
            ++calls;
            button->bind(object().ref(), "Go");
        }
        void operations(OperationTable& table) override { table.add("Go", &Rebinder::go); }
    };
    auto& rebinder = target.add<Rebinder>();
    rebinder.button = &button;
    button.bind(target.ref(), "Go");
    for (int i = 0; i < 3; ++i) {
        button.press();
    }
    // Each call adds one more binding, and a binding added during a press waits for the next one.
    // The presses therefore run 1, 2 and 4 calls, 7 in all; a loop over the growing list itself
    // might never end.
    EXPECT_EQ(rebinder.calls, 1 + 2 + 4);
}

}  // namespace
}  // namespace fintide
