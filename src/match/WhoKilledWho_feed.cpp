// The kill feed's drawing: one row per notice at the right edge, oldest on top.
#include "match/WhoKilledWho.h"
#include "platform/core/engine.h"
#include "platform/gui/gui.h"

namespace fintide {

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
    gui->begin_area({width - width / 3.5f, 85, width / 3.5f, 400});
    for (const WhoKillWho& n : whoKillWho) {
        gui->set_color({1, 1, 1, 0.6f});
        gui->begin_horizontal(row);
        gui->flexible_space();
        gui->set_color(n.killerColor);
        gui->label(n.killer);
        gui->space(5);
        gui->set_color({1, 1, 1, 0.8f});
        gui->label(n.middleText);
        gui->space(5);
        gui->set_color(n.killedColor);
        gui->label(n.killed);
        gui->space(10);
        gui->end_horizontal();
    }
    gui->end_area();
    if (guiSkin) {
        gui->set_skin(nullptr);  // the feed's skin is its own
    }
}

}  // namespace fintide
