/*
 * Compares the rectangles of automatically placed controls with values worked out from the area,
 * margins and padding. In the fixture tests a lambda issues the GUI calls, frames() runs it inside
 * the engine, and rect() then finds a control by its caption. The last test builds a LayoutTree by
 * hand and computes it without an engine.
 */
#include "platform/gui/gui_layout.h"

#include <gtest/gtest.h>

#include "platform/gui/gui_test_support.h"

namespace fintide {
namespace {

using test::GuiFixture;

constexpr float kMargin = 4.0f;  // the default skin's control margin
// The origin is not zero, so a result that forgot the area's offset would fail. The right edge is
// at 700 and the bottom at 450.
const Rect kArea{100, 50, 600, 400};

using GuiLayout = GuiFixture;

TEST_F(GuiLayout, FlexibleSpacePushesControlsToTheEdgesAndFixedWidthsHold) {
    script.draw = [&] {
        gui.begin_area(kArea);
        gui.begin_horizontal();
        gui.button("Left", {.width = 120});
        gui.flexible_space();
        gui.button("Right", {.width = 150, .height = 30});
        gui.end_horizontal();
        gui.button("Wide");  // stretches across a vertical group
        gui.flexible_space();
        gui.button("Bottom", {.height = 30});
        gui.end_area();
    };
    frames();
    const Rect left = rect("Left"), right = rect("Right"), wide = rect("Wide"),
               bottom = rect("Bottom");
    EXPECT_FLOAT_EQ(left.x, kArea.x + kMargin);
    EXPECT_FLOAT_EQ(left.width, 120);
    // The flexible space swallows the spare width, so the button ends at 700 - 4 = 696.
    EXPECT_FLOAT_EQ(right.right(), kArea.right() - kMargin);
    EXPECT_FLOAT_EQ(right.width, 150);
    EXPECT_FLOAT_EQ(right.height, 30);
    // No width was given, so it fills the column: 600 - 2 * 4 = 592.
    EXPECT_FLOAT_EQ(wide.width, kArea.width - 2 * kMargin);
    EXPECT_FLOAT_EQ(bottom.bottom(), kArea.bottom() - kMargin);
    EXPECT_FLOAT_EQ(bottom.height, 30);
}

TEST_F(GuiLayout, FlexibleSpaceTakesRoomBeforeStretchingControls) {
    // A kill-feed row: the labels keep their text width and sit at the right end.
    script.draw = [&] {
        gui.begin_area({0, 0, 400, 100});
        gui.begin_horizontal("box");
        gui.flexible_space();
        gui.label("Orca");
        gui.space(5);
        gui.label("killed");
        gui.end_horizontal();
        gui.end_area();
    };
    frames();
    const Rect orca = rect("Orca"), killed = rect("killed");
    const float box_padding = gui.skin().style("box").padding.right;
    // From the right edge inwards: the box's own margin, its padding, then the label's margin.
    EXPECT_FLOAT_EQ(killed.right(), 400 - kMargin - box_padding - kMargin);
    EXPECT_LT(orca.right(), killed.x);
    // A space between two controls keeps their margins apart, so all three add up: 4 + 5 + 4 = 13.
    EXPECT_FLOAT_EQ(killed.x - orca.right(), kMargin + 5 + kMargin);
    EXPECT_NEAR(orca.width, gui.fonts().measure({}, 14, "Orca") + 4, 0.01);  // text + padding
}

TEST_F(GuiLayout, RowWithFixedLabelStretchesTheTextFieldBetween) {
    script.draw = [&] {
        gui.begin_area(kArea);
        gui.begin_horizontal();
        gui.label("PLAYER NAME", {.width = 150});
        gui.text_field("Hrac");
        gui.space(158);
        gui.end_horizontal();
        gui.end_area();
    };
    frames();
    const Rect label = rect("PLAYER NAME"), field = rect("Hrac");
    EXPECT_FLOAT_EQ(label.width, 150);
    // Margins of direct neighbours overlap instead of adding: the gap is 4, not 8.
    EXPECT_FLOAT_EQ(field.x, label.right() + kMargin);
    // The trailing space is taken off first, so the field ends at 700 - 158 - 4 = 538.
    EXPECT_FLOAT_EQ(field.right(), kArea.right() - 158 - kMargin);
}

TEST_F(GuiLayout, NestedGroupsStackAcrossAndDown) {
    script.draw = [&] {
        gui.begin_area(kArea);
        gui.begin_horizontal();
        gui.space(205);
        gui.begin_vertical();
        gui.button("Team A", {.width = 250, .height = 25});
        gui.button("Team B", {.width = 250, .height = 25});
        gui.end_vertical();
        gui.begin_vertical();
        gui.label("Side");
        gui.end_vertical();
        gui.end_horizontal();
        gui.label("Below");
        gui.end_area();
    };
    frames();
    const Rect a = rect("Team A"), b = rect("Team B"), side = rect("Side"), below = rect("Below");
    // The leading space shifts the whole inner column: 100 + 205 + 4 = 309.
    EXPECT_FLOAT_EQ(a.x, kArea.x + 205 + kMargin);
    EXPECT_FLOAT_EQ(b.x, a.x);
    EXPECT_FLOAT_EQ(b.y, a.bottom() + kMargin);
    // Columns in a row start at the same height, however tall they are.
    EXPECT_FLOAT_EQ(side.y, a.y);
    EXPECT_GE(side.x, a.right() + kMargin);
    // Here the margins do add up: the button's lower one lies inside its group, and the label's
    // upper one comes after the group.
    EXPECT_FLOAT_EQ(below.y, b.bottom() + 2 * kMargin);  // the row is as tall as its tallest
}

TEST_F(GuiLayout, WindowAndAreaPlaceAbsoluteRectsRelativeToThemselves) {
    script.draw = [&] {
        gui.window(3, {200, 100, 300, 200}, [&](int) {
            gui.label("Top");
            gui.label({10, 30, 80, 20}, "Placed");
        });
        gui.begin_area({50, 60, 100, 100});
        gui.box({5, 5, 40, 20}, "Boxed");
        gui.end_area();
    };
    frames();
    const Edges pad = gui.skin().style("window").padding;
    // Automatic layout starts inside the window's padding, unlike the explicit rectangles checked
    // below.
    EXPECT_FLOAT_EQ(rect("Top").x, 200 + pad.left + kMargin);
    EXPECT_FLOAT_EQ(rect("Top").y, 100 + pad.top + kMargin);
    // Explicit rectangles count from the window's corner, ignoring padding: 200 + 10 and 100 + 30.
    EXPECT_EQ(rect("Placed"), (Rect{210, 130, 80, 20}));
    EXPECT_EQ(rect("Boxed"), (Rect{55, 65, 40, 20}));
}

TEST(LayoutTree, ShrinksOnlyWhatCanShrink) {
    // A 100-pixel column holding a 60-pixel control and a scroll view that would like 200.
    LayoutTree tree;
    const int root = tree.add_root({0, 0, 50, 100}, {});
    LayoutNode fixed;
    fixed.natural = {50, 60};
    const int a = tree.add(root, fixed);
    LayoutNode view;
    view.kind = LayoutKind::scroll_view;
    const int v = tree.add(root, view);
    LayoutNode content;
    // The scroll view's content hangs under a vertical group of its own, whose height may exceed
    // that of the view.
    content.kind = LayoutKind::vertical;
    const int c = tree.add(v, content);
    LayoutNode tall;
    tall.natural = {30, 200};
    tree.add(c, tall);
    // The rectangles are read only after this call, once the whole tree has been added.
    tree.compute();
    EXPECT_FLOAT_EQ(tree[a].rect.height, 60);
    // The fixed control keeps its 60, which leaves 100 - 60 = 40 for the view.
    EXPECT_FLOAT_EQ(tree[v].rect.height, 40);
    EXPECT_TRUE(tree[v].bar[1]);
    // Content of 200 in a view of 40 can scroll by 160.
    EXPECT_FLOAT_EQ(tree[v].scroll_max.y, 160);
}

}  // namespace
}  // namespace fintide
