#include "match/player_board.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "match/leader_board.h"
#include "match/room_properties.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_presets.h"
#include "platform/network/network.h"

namespace fintide {

namespace {

std::string score_text(const BoardColumns& columns, int kills) {
    return fmt::format("{}{}", columns.score_caption, kills);
}
std::string deaths_text(int deaths) {
    return fmt::format("DEATHS: {}", deaths);
}
std::string ping_text(int ping) {
    return fmt::format("PING: {}", ping);
}

void begin_row(Gui& gui, const Network& net, const NetworkPlayer& p) {
    gui.set_color(p.name == net.nickname() ? kYellow : kWhite);
    gui.begin_horizontal("box");
}

void end_row(Gui& gui, const NetworkPlayer& p) {
    gui.flexible_space();
    if (auto ping = int_property(p, room_key::kPing)) {
        gui.label(ping_text(*ping));
    }
    gui.end_horizontal();
}

}  // namespace

BoardColumns measure_board(const Gui& gui, const std::vector<const NetworkPlayer*>& rows,
                           BoardColumns least) {
    BoardColumns c = least;
    for (const NetworkPlayer* p : rows) {
        c.name = std::max(c.name, gui.label_width(p->name));
        if (auto kills = int_property(*p, room_key::kKills)) {
            c.score = std::max(c.score, gui.label_width(score_text(c, *kills)));
        }
        if (c.deaths) {
            if (auto deaths = int_property(*p, room_key::kDeaths)) {
                c.death = std::max(c.death, gui.label_width(deaths_text(*deaths)));
            }
        }
        if (auto ping = int_property(*p, room_key::kPing)) {
            c.ping = std::max(c.ping, gui.label_width(ping_text(*ping)));
        }
    }
    return c;
}

float board_width(Gui& gui, const BoardColumns& columns) {
    const Style& box = gui.skin().style("box");
    const Edges& label = gui.skin().style("label").margin;
    // Neighbours are apart by the larger facing margin; the flexible space before the ping
    // has none, so the labels beside it keep their own.
    const float between = std::max(label.left, label.right);
    const int fixed_columns = columns.deaths ? 3 : 2;
    const float gaps =
        label.left + float(fixed_columns - 1) * between + label.right + label.left + label.right;
    return box.margin.horizontal() + box.padding.horizontal() + columns.name + columns.score +
           (columns.deaths ? columns.death : 0.0f) + columns.ping + gaps;
}

void draw_player_row(Gui& gui, const Network& net, const NetworkPlayer& p,
                     const BoardColumns& columns) {
    begin_row(gui, net, p);
    gui.label(p.name, fixed_width(columns.name));
    if (auto kills = int_property(p, room_key::kKills)) {
        gui.label(score_text(columns, *kills), fixed_width(columns.score));
    }
    if (columns.deaths) {
        if (auto deaths = int_property(p, room_key::kDeaths)) {
            gui.label(deaths_text(*deaths), fixed_width(columns.death));
        }
    }
    end_row(gui, p);
}

void draw_spectator_row(Gui& gui, const Network& net, const NetworkPlayer& p) {
    begin_row(gui, net, p);
    gui.label(p.name);
    end_row(gui, p);
}

}  // namespace fintide
