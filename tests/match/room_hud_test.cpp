#include <gtest/gtest.h>

#include "match/room_screens.h"

namespace fintide::test {
namespace {

// The pause window keeps its size where nothing is under it, ends above a control it would
// reach, and when the controls stand high it rises towards the clock's row rather than
// shrinking below what its buttons need.
TEST(PauseWindowRect, EndsAboveTheControlsItWouldReach) {
    struct Case {
        const char* name;
        Vec2 screen;
        std::vector<ScreenRect> controls;
        Rect expected;
    };
    const Case cases[] = {
        {"nothing to keep clear of", {1280, 720}, {}, {340, 150, 600, 500}},
        {"controls beside it",
         {1280, 720},
         {{50, 450, 220, 220}, {1070, 510, 170, 170}},
         {340, 150, 600, 500}},
        {"a stick under its corner", {800, 600}, {{31, 431, 138, 138}}, {100, 90, 600, 333}},
        {"a bar under its middle", {1280, 720}, {{470, 608, 340, 96}}, {340, 150, 600, 450}},
        {"a button high up", {800, 600}, {{600, 300, 100, 100}}, {100, 90, 600, 300}},
    };
    for (const Case& c : cases) {
        const Rect r = pause_window_rect(c.screen, c.controls);
        EXPECT_EQ(r.x, c.expected.x) << c.name;
        EXPECT_EQ(r.y, c.expected.y) << c.name;
        EXPECT_EQ(r.width, c.expected.width) << c.name;
        EXPECT_EQ(r.height, c.expected.height) << c.name;
    }
}

}  // namespace
}  // namespace fintide::test
