// The kill feed's drawing: one row per notice at the right edge, oldest on top.
#include <algorithm>
#include <cmath>

#include "match/WhoKilledWho.h"
#include "match/room_screens.h"
#include "platform/core/engine.h"
#include "platform/gui/gui.h"

namespace fintide {

namespace {
constexpr float kGaps = 5 + 5 + 10;  // the spaces around the middle text and after the row

// The width a notice's row needs, its margins included: the feed widens to the longest one so
// that two players' full names are never cut at the screen's edge.
float row_width(Gui& gui, const Style& row, const WhoKillWho& n) {
    const Style& label = gui.skin().style("label");
    Font font = label.font.value_or(gui.skin().font);
    if (label.bold) {
        font = gui.fonts().bold(font);
    }
    const float size = label.font_size > 0.0f ? label.font_size : gui.skin().font_size;
    float width = row.margin.horizontal() + row.padding.horizontal() + kGaps;
    for (const std::string* text : {&n.killer, &n.middleText, &n.killed}) {
        width += gui.fonts().measure(font, size, *text) + label.padding.horizontal() +
                 label.margin.horizontal();
    }
    return std::ceil(width);
}

// One notice's row: the names in their colours, the middle text between them.
void draw_notice(Gui& gui, const Style& row, const WhoKillWho& n) {
    gui.set_color({1, 1, 1, 0.6f});
    gui.begin_horizontal(row);
    gui.flexible_space();
    gui.set_color(n.killerColor);
    gui.label(n.killer);
    gui.space(5);
    gui.set_color({1, 1, 1, 0.8f});
    gui.label(n.middleText);
    gui.space(5);
    gui.set_color(n.killedColor);
    gui.label(n.killed);
    gui.space(10);
    gui.end_horizontal();
}
}  // namespace

void WhoKilledWho::on_gui() {
    Gui* gui = engine().find_service<Gui>();
    if (!gui) {
        return;
    }
    if (guiSkin) {
        gui->set_skin(guiSkin);
    }
    const float width = gui->screen_size().x;
    // Thin, faint rows: the feed is read at a glance and must not hide the fight behind it.
    Style row = gui->skin().style("box");
    row.padding = {4, 4, 1, 1};
    row.margin = {4, 4, 2, 2};
    float feed_width = width / 3.5f;
    for (const WhoKillWho& n : whoKillWho) {
        feed_width = std::max(feed_width, row_width(*gui, row, n));
    }
    feed_width = std::min(feed_width, width);
    const Rect area{width - feed_width, 85, feed_width, 400};
    const bool hidden = rmm && under_pause_window(*rmm, gui->screen_size(), area);
    gui->begin_area(area);
    if (!hidden) {
        for (const WhoKillWho& n : whoKillWho) {
            draw_notice(*gui, row, n);
        }
    }
    gui->end_area();
    if (guiSkin) {
        gui->set_skin(nullptr);  // the feed's skin is its own
    }
}

}  // namespace fintide
