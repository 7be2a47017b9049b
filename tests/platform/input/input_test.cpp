#include "platform/input/input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "support/log_capture.h"

namespace fintide {
namespace {

using test::LogCapture;

class InputTest : public ::testing::Test {
protected:
    Engine engine;
    Input& input = engine.add_service(std::make_unique<Input>());

    // Readings change at the step, so an assertion placed before this call still sees the previous
    // frame.
    void frame() { engine.step(0.02f); }
};

TEST_F(InputTest, KeyDownAndUpLastExactlyOneFrame) {
    input.press("space");
    frame();
    EXPECT_TRUE(input.key_down("space"));
    EXPECT_TRUE(input.key_held("space"));
    EXPECT_FALSE(input.key_up("space"));

    frame();
    EXPECT_FALSE(input.key_down("space"));
    EXPECT_TRUE(input.key_held("space"));

    input.release("space");
    frame();
    EXPECT_TRUE(input.key_up("space"));
    EXPECT_FALSE(input.key_held("space"));
    EXPECT_FALSE(input.key_down("space"));

    frame();
    EXPECT_FALSE(input.key_up("space"));
}

// A tap shorter than a frame must not be lost: menus react to key_down only.
TEST_F(InputTest, TapBetweenTwoFramesGivesOneFrameOfDownAndUp) {
    // Both edges fall in the same frame, yet held stays false because the key is already up when
    // the frame begins. Code that looks only at key_held would miss the tap.
    input.press("return");
    input.release("return");
    frame();
    EXPECT_TRUE(input.key_down("return"));
    EXPECT_TRUE(input.key_up("return"));
    EXPECT_FALSE(input.key_held("return"));
    frame();
    EXPECT_FALSE(input.key_down("return"));
    EXPECT_FALSE(input.key_up("return"));
}

TEST_F(InputTest, RepeatedPressOfAHeldKeyIsNoNewKeyDown) {
    input.press("a");
    frame();
    // Down marks a change from up to held, so a second press without a release between them adds
    // no edge.
    input.press("a");  // key repeat
    frame();
    EXPECT_FALSE(input.key_down("a"));
    EXPECT_TRUE(input.key_held("a"));
    // In the same way, a release without an earlier press must not produce an up edge.
    input.release("b");  // never pressed
    frame();
    EXPECT_FALSE(input.key_up("b"));
}

TEST_F(InputTest, PointerButtonFollowsTheSameRules) {
    input.set_pointer({100.0f, 200.0f, 7.0f});
    input.set_pointer_button(true);
    frame();
    EXPECT_TRUE(input.pointer_down());
    EXPECT_TRUE(input.pointer_held());
    // The pointer is a screen position, so the z of 7 is dropped.
    EXPECT_EQ(input.pointer(), Vec3(100.0f, 200.0f, 0.0f));
    frame();
    EXPECT_FALSE(input.pointer_down());
    EXPECT_TRUE(input.pointer_held());
    input.set_pointer_button(false);
    frame();
    EXPECT_TRUE(input.pointer_up());
    EXPECT_FALSE(input.pointer_held());

    // Press and release before one frame: both edges must show together and both must be gone a
    // frame later.
    input.set_pointer_button(true);
    input.set_pointer_button(false);
    frame();
    EXPECT_TRUE(input.pointer_down());
    EXPECT_TRUE(input.pointer_up());
    frame();
    EXPECT_FALSE(input.pointer_down());
    EXPECT_FALSE(input.pointer_up());
}

TEST_F(InputTest, AxesFromKeys) {
    struct Case {
        std::vector<std::string> keys;
        float horizontal;
        float vertical;
    };
    // Opposite keys cancel, as "a" and "d" give -1 + 1 = 0. Two keys for the same direction do not
    // add up: "a" with "left" stays at -1, not -2.
    const std::vector<Case> cases = {
        {{}, 0, 0},        {{"a"}, -1, 0},     {{"d"}, 1, 0},       {{"left"}, -1, 0},
        {{"right"}, 1, 0}, {{"a", "d"}, 0, 0}, {{"w"}, 0, 1},       {{"s"}, 0, -1},
        {{"up"}, 0, 1},    {{"down"}, 0, -1},  {{"d", "up"}, 1, 1}, {{"a", "left"}, -1, 0},
    };
    for (const Case& c : cases) {
        // A new engine for each case keeps the keys of one case from being held in the next.
        Engine e;
        Input& in = e.add_service(std::make_unique<Input>());
        for (const auto& k : c.keys) {
            in.press(k);
        }
        e.step(0.02f);
        e.step(0.02f);  // held, no longer down
        std::string label;
        for (const auto& k : c.keys) {
            label += k + " ";
        }
        EXPECT_EQ(in.axis("Horizontal"), c.horizontal) << label;
        EXPECT_EQ(in.axis("Vertical"), c.vertical) << label;
    }
}

TEST_F(InputTest, TappedKeyMovesTheAxisForItsOneFrame) {
    input.press("d");
    input.release("d");
    frame();
    // The key is no longer held in this frame, so the axis has to count a key that went down as
    // well as one that is held.
    EXPECT_EQ(input.axis("Horizontal"), 1.0f);
    frame();
    EXPECT_EQ(input.axis("Horizontal"), 0.0f);
}

TEST_F(InputTest, SetAxisOverridesKeysUntilCleared) {
    input.press("d");
    // The override wins over the held "d", which alone would give 1.
    input.set_axis("Horizontal", -0.25f);
    frame();
    EXPECT_EQ(input.axis("Horizontal"), -0.25f);
    // Overrides are clamped to the axis range and can be read at once, without a new frame.
    input.set_axis("Horizontal", 3.0f);
    EXPECT_EQ(input.axis("Horizontal"), 1.0f);
    input.set_axis("Horizontal", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(input.axis("Horizontal"), 1.0f);  // ignored
    input.clear_axis("Horizontal");
    EXPECT_EQ(input.axis("Horizontal"), 1.0f);  // the key again

    input.set_axis("Throttle", 0.5f);
    EXPECT_EQ(input.axis("Throttle"), 0.5f);
    input.clear_axis("Throttle");
    // No key drives this axis, so once the override is cleared nothing is left and it reads 0.
    EXPECT_EQ(input.axis("Throttle"), 0.0f);
}

TEST_F(InputTest, UnknownAxisReadsZeroAndIsLoggedOnce) {
    LogCapture log;
    EXPECT_EQ(input.axis("Jump"), 0.0f);
    EXPECT_EQ(input.axis("Jump"), 0.0f);
    // An axis is typically read every frame, so a line for each read would flood the log. The
    // second read of the same name adds none.
    EXPECT_EQ(log.size(), 1u) << log.str();
    EXPECT_TRUE(log.contains("Jump"));
}

// The mouse's own axes, which an orbit camera turns and zooms by: its motion and wheel since
// the last frame, for that one frame. A pointer placed by a click or a touch moves neither.
TEST_F(InputTest, MouseAxesAreTheMotionAndWheelOfOneFrame) {
    LogCapture log;
    input.add_mouse_motion(30.0f, -20.0f);
    input.add_mouse_motion(10.0f, 0.0f);
    input.add_mouse_motion(std::numeric_limits<float>::quiet_NaN(), 5.0f);  // ignored
    input.add_wheel(2.0f);
    EXPECT_EQ(input.axis("Mouse X"), 0.0f);  // from the next frame on
    frame();
    EXPECT_FLOAT_EQ(input.axis("Mouse X"), 4.0f);  // 40 pixels to the right
    EXPECT_FLOAT_EQ(input.axis("Mouse Y"), 2.0f);  // 20 up: up is positive
    EXPECT_FLOAT_EQ(input.axis("Mouse ScrollWheel"), 0.2f);
    input.set_pointer({500.0f, 400.0f, 0.0f});
    frame();
    for (const char* axis : {"Mouse X", "Mouse Y", "Mouse ScrollWheel"}) {
        EXPECT_EQ(input.axis(axis), 0.0f) << axis;
    }
    EXPECT_EQ(log.size(), 1u) << log.str();  // the motion that was not a number
}

}  // namespace
}  // namespace fintide
