/*
 * Drives the immediate-mode GUI through whole engine frames and checks what its controls return,
 * record and draw. A test sets script.draw, runs a frame so that the controls are known, queues
 * input (a press by caption, typed text, the wheel or the pointer) and runs further frames to let
 * it act. Results come back through the captured variables, the control records, the draw list and
 * the trace of presses.
 */
#include "platform/gui/gui.h"

#include <gtest/gtest.h>

#include "platform/gui/gui_test_support.h"

namespace fintide {
namespace {

using test::centre;
using test::GuiFixture;

using GuiControls = GuiFixture;

TEST_F(GuiControls, PressByCaptionLandsOnTheFirstMatchAndIsTraced) {
    std::vector<int> joined;
    script.draw = [&] {
        gui.begin_area({0, 0, 600, 400});
        for (int room = 0; room < 3; ++room) {
            gui.begin_horizontal("box");
            gui.label("room " + std::to_string(room), {.width = 150});
            gui.flexible_space();
            if (gui.button("JOIN", {.width = 150})) {
                // The button returns true in the pass where its press lands, so the list holds one
                // entry per press, in order.
                joined.push_back(room);
            }
            gui.end_horizontal();
        }
        gui.end_area();
    };
    frames();
    gui.press("JOIN");
    // A caption that matches nothing must not disturb the press queued before it.
    gui.press("NO SUCH BUTTON");
    frames();
    EXPECT_EQ(joined, std::vector<int>{0});
    EXPECT_EQ(presses("JOIN"), 1);
    frames();  // a press lands once
    EXPECT_EQ(joined, std::vector<int>{0});

    // Controls are recorded in call order, so the last record belongs to the last row. A pointer
    // click can reach a button that a press by caption cannot, as all three share one caption.
    click(centre(gui.controls().back().rect));  // the third row's button
    EXPECT_EQ(joined, (std::vector<int>{0, 2}));
}

TEST_F(GuiControls, PointerPressFiresOnlyWhenReleasedOverTheSameControl) {
    int fired = 0;
    script.draw = [&] {
        // Counting instead of setting a flag also catches a press that fires in more than one
        // pass.
        fired += gui.button({100, 100, 200, 40}, "Play") ? 1 : 0;
        gui.button({100, 200, 200, 40}, "Other");
    };
    frames();
    click({150, 120});
    EXPECT_EQ(fired, 1);
    // Pressed on it, dragged off, released over another control.
    input.set_pointer({150, 120, 0});
    input.set_pointer_button(true);
    frames();
    // Now inside "Other", which spans y 200 to 240. Neither button may fire: one saw just the
    // press, the other just the release.
    input.set_pointer({150, 220, 0});
    input.set_pointer_button(false);
    frames();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(presses("Other"), 0);
}

TEST_F(GuiControls, DisabledControlsDoNotFire) {
    int off = 0, on = 0;
    bool toggled = false;
    script.draw = [&] {
        // The setting applies to the calls after it, so it is switched back before the button that
        // must work.
        gui.set_enabled(false);
        off += gui.button({100, 100, 200, 40}, "TEAM A") ? 1 : 0;
        // The toggle takes the current state and returns the new one; the caller has to store it.
        toggled = gui.toggle({100, 150, 200, 40}, toggled, "Sound");
        gui.set_enabled(true);
        on += gui.button({100, 200, 200, 40}, "RESUME") ? 1 : 0;
    };
    frames();
    gui.press("TEAM A");
    gui.press("Sound");
    gui.press("RESUME");
    frames();
    // The same disabled button is tried with the pointer too, since that is a separate route from
    // a press by caption.
    click(centre(rect("TEAM A")));
    EXPECT_EQ(off, 0);
    EXPECT_FALSE(toggled);
    EXPECT_EQ(on, 1);
    EXPECT_FALSE(gui.find("TEAM A")->enabled);
    EXPECT_TRUE(gui.find("RESUME")->enabled);
    EXPECT_EQ(presses("TEAM A"), 0);
}

TEST_F(GuiControls, FrontMostControlWinsTheClick) {
    int front = 0, back = 0, under = 0;
    script.draw = [&] {
        // Called first but in front: a smaller depth is nearer.
        gui.set_depth(-1);
        front += gui.button({100, 100, 200, 50}, "Front") ? 1 : 0;
        gui.set_depth(1);
        back += gui.button({100, 100, 200, 50}, "Back") ? 1 : 0;
        gui.set_depth(0);
        // At the window's depth and called before it, within its rectangle. The click at (650,
        // 120) is inside both.
        under += gui.button({600, 100, 200, 50}, "Under") ? 1 : 0;
        gui.window(
            7, {550, 50, 300, 200}, [&](int) { gui.label("Pause"); }, "Menu");
    };
    frames();
    click({150, 120});
    click({650, 120});
    EXPECT_EQ(front, 1);
    EXPECT_EQ(back, 0);
    EXPECT_EQ(under, 0);  // the window covers it

    // Drawn back to front: Back, then Front; the window above the plain button it covers.
    const auto& cmds = gui.draw_list().commands();
    // Position in the command list; a later command is painted over an earlier one.
    const auto index = [&](const std::string& text) { return text_command(text) - cmds.data(); };
    EXPECT_LT(index("Back"), index("Front"));
    EXPECT_LT(index("Under"), index("Pause"));
}

TEST_F(GuiControls, ColourTintsWhatFollowsInThePass) {
    script.draw = [&] {
        gui.begin_area({100, 100, 400, 300});
        gui.button("A");
        // The general tint multiplies both the fill and the text of the controls that follow,
        // while the two more specific ones act on one of them.
        gui.set_color({1, 0, 0, 1});
        gui.button("B");
        gui.set_background_color({0, 1, 0, 1});
        gui.button("C");
        gui.set_content_color({0, 0, 1, 1});
        gui.label("D");
        gui.set_color({0, 20, 0, 0.6f});  // tints beyond 1 clamp
        // Back to white, so that "E" shows the effect of the general tint alone.
        gui.set_background_color({1, 1, 1, 1});
        gui.set_content_color({1, 1, 1, 1});
        gui.label("E");
        gui.end_area();
    };
    // "A" would come out tinted if the colours left at the end of the first pass carried over.
    frames(2);  // the second pass starts white again
    const Color bg = gui.skin().style("button").normal.background;
    const Color white{1, 1, 1, 1};
    EXPECT_EQ(text_command("A")->color, white);
    EXPECT_EQ(fill_of(rect("A"))->color, bg);
    EXPECT_EQ(text_command("B")->color, (Color{1, 0, 0, 1}));
    // The fill is the skin's colour times red: the green and blue parts drop to 0 and alpha stays.
    EXPECT_EQ(fill_of(rect("B"))->color, (Color{bg.r, 0, 0, bg.a}));
    EXPECT_EQ(text_command("C")->color, (Color{1, 0, 0, 1}));  // background colour: not text
    // Both tints apply at once: red times green leaves no colour, so the fill is black.
    EXPECT_EQ(fill_of(rect("C"))->color, (Color{0, 0, 0, bg.a}));
    // Red times the blue content colour gives black text in the same way.
    EXPECT_EQ(text_command("D")->color, (Color{0, 0, 0, 1}));
    // Green of 20 is held at 1, while the alpha of 0.6 passes through.
    EXPECT_EQ(text_command("E")->color, (Color{0, 1, 0, 0.6f}));
}

TEST_F(GuiControls, TextFieldTakesTypingUpToItsMaximumLength) {
    std::string name = "ab";
    std::string room = "BEACH NAME TOO LONG";
    script.draw = [&] {
        gui.begin_area({0, 0, 400, 200});
        // The field keeps no text for the caller: it takes the current string and returns the
        // edited one, which goes back in on the next pass.
        name = gui.text_field(name, 4);
        room = gui.text_field(room, 10);
        gui.end_area();
    };
    frames();
    EXPECT_EQ(room, "BEACH NAME");  // a longer text is cut to the limit
    gui.type_text("zz");            // nothing has the keyboard yet
    frames();
    // The unclaimed "zz" must be dropped, not saved up: otherwise it would appear as soon as the
    // field gets the keyboard.
    EXPECT_EQ(name, "ab");

    // A text field is found by its present contents, so this press gives it the keyboard.
    gui.press("ab");
    frames();
    EXPECT_TRUE(gui.text_focus());
    struct Case {
        const char* typed;
        const char* expect;
    };
    // The cases run in order, each starting from the text the one before left. In the last, the
    // backspace removes the two-byte é whole, leaving "abд", and ÿ brings it back to four
    // characters.
    const Case cases[] = {
        {"cdef", "abcd"},          // cut at 4
        {"\b\b", "ab"},            // backspace
        {"д\xffé\n\x1b", "abдé"},  // Cyrillic and accents count as one each; junk is dropped
        {"\bÿ", "abдÿ"},
    };
    for (const Case& c : cases) {
        gui.type_text(c.typed);
        frames();
        EXPECT_EQ(name, c.expect) << c.typed;
    }
    EXPECT_EQ(room, "BEACH NAME");  // typing went to the focused field only

    click(centre(rect("BEACH NAME")));  // the click moves the keyboard
    gui.type_text("!");
    frames();
    EXPECT_EQ(name, "abдÿ");
    EXPECT_EQ(room, "BEACH NAME");  // already at its limit
}

TEST_F(GuiControls, ScrollViewClipsScrollsAndHidesWhatIsOutOfView) {
    Vec2 scroll{0.0f};
    std::vector<int> pressed;
    script.draw = [&] {
        gui.begin_area({0, 0, 400, 400});
        // The scroll position is the caller's as well: passed in, and returned with wheel and drag
        // applied.
        scroll = gui.begin_scroll_view(scroll, {.width = 200, .height = 100});
        for (int i = 0; i < 10; ++i) {
            if (gui.button("Row " + std::to_string(i), {.height = 30})) {
                pressed.push_back(i);
            }
        }
        gui.end_scroll_view();
        gui.end_area();
    };
    frames();
    // The scroll view itself is recorded first, ahead of its rows.
    const Rect view = gui.controls()[0].rect;
    EXPECT_FALSE(gui.find("Row 0")->visible.empty());
    EXPECT_TRUE(gui.find("Row 9")->visible.empty());
    EXPECT_EQ(text_command("Row 9"), nullptr);                       // clipped away entirely
    // A row cut by the edge is still drawn, with the clip rectangle trimming it at the view's
    // bottom.
    EXPECT_EQ(text_command("Row 2")->clip.bottom(), view.bottom());  // half in view

    gui.press("Row 9");  // out of view: not pressable
    frames();
    EXPECT_TRUE(pressed.empty());

    // The pointer is put over the view, which is what the wheel is meant to scroll.
    input.set_pointer({50, 50, 0});
    gui.feed_wheel(-3);
    frames();
    // Three notches move by 120, so 40 pixels each; a negative wheel value scrolls down.
    EXPECT_FLOAT_EQ(scroll.y, 120);
    EXPECT_TRUE(gui.find("Row 0")->visible.empty());

    gui.feed_wheel(-100);  // clamped at the end of the content
    frames();
    const float bottom_gap = 4;  // the last button's margin
    // At the limit, the end of the content meets the bottom of the view exactly.
    EXPECT_FLOAT_EQ(gui.find("Row 9")->rect.bottom() + bottom_gap, view.bottom());
    gui.press("Row 9");
    frames();
    EXPECT_EQ(pressed, std::vector<int>{9});

    // Dragging the vertical bar's thumb back to the top.
    const float bar_x = view.right() - gui.skin().scrollbar_size / 2;
    // The view is scrolled to its end, so the thumb is at the bottom of the bar and a point 10
    // pixels above the edge hits it.
    input.set_pointer({bar_x, view.bottom() - 10, 0});
    input.set_pointer_button(true);
    frames();
    // Far above the view: the drag must go on with the pointer outside, and stop at 0.
    input.set_pointer({bar_x, view.y - 200, 0});
    frames();
    input.set_pointer_button(false);
    frames();
    EXPECT_FLOAT_EQ(scroll.y, 0);
    EXPECT_EQ(pressed, std::vector<int>{9});  // dragging a bar presses nothing
}

TEST_F(GuiControls, AlwaysShownBarTakesItsRoomEvenWhenContentFits) {
    script.draw = [&] {
        gui.begin_area({0, 0, 400, 400});
        gui.begin_scroll_view({}, {.width = 240, .height = 160}, {.always_vertical = true});
        gui.button("MILITARY BASE", {.height = 25});
        gui.end_scroll_view();
        gui.end_area();
    };
    frames();
    const float margins = 8;
    // One 25-pixel button needs no bar in a view of 160, yet the bar's width is gone from the row,
    // along with a 4-pixel margin on both sides.
    EXPECT_FLOAT_EQ(rect("MILITARY BASE").width, 240 - gui.skin().scrollbar_size - margins);
}

TEST_F(GuiControls, CallsOutsideOnGuiAreIgnored) {
    EXPECT_FALSE(gui.button({0, 0, 10, 10}, "x"));
    // Text comes back untouched outside a pass, even though it is longer than the limit of 2.
    EXPECT_EQ(gui.text_field("keep", 2), "keep");
    script.draw = [&] { gui.begin_horizontal(); };  // never closed
    // The second frame shows that a group left open in one pass does not break the next.
    frames(2);
    EXPECT_TRUE(gui.controls().empty());
}

}  // namespace
}  // namespace fintide
