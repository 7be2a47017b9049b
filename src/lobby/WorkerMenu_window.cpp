// The lobby's window, drawn in every GUI pass.
#include <fmt/format.h>

#include "lobby/WorkerMenu.h"
#include "lobby/lobby_host.h"
#include "platform/core/engine.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_presets.h"
#include "platform/gui/screen_layout.h"
#include "platform/prefs/pref_keys.h"
#include "platform/prefs/prefs.h"

namespace fintide {

namespace {
// Falls back to the first text, English, for a language outside 0 to 3, so the array is never read
// out of range.
std::string caption(const std::array<std::string, 4>& texts, int language) {
    return language >= 0 && language < 4 ? texts[std::size_t(language)] : texts[0];
}
// The name a player knows a map by: the menu's own caption for it, not its scene's name.
std::string map_caption(const std::string& scene) {
    if (scene == "Hra") {
        return "OPEN SEA";
    }
    if (scene == "island scene") {
        return "ISLAND";
    }
    if (scene == "playground") {
        return "PLAYGROUND";
    }
    // A scene without a caption of its own shows under its scene name.
    return scene;
}
}  // namespace

void WorkerMenu::on_gui() {
    Gui* gui = engine().find_service<Gui>();
    if (!gui) {
        return;
    }
    Style red = gui->skin().style("label");
    red.font = gui->fonts().find(CartoonFont);
    red.bold = true;
    red.font_size = 20.0f;
    red.normal.text = {1, 0, 0, 1};
    // While the window is hidden only a pending error line is drawn; the skin and the connection
    // notice below wait for show.
    if (!show) {
        draw_hidden_error(*gui, red);
        return;
    }
    if (Skin) {
        gui->set_skin(Skin);
    }
    // Without a connection a notice takes the window's place, so draw_window() runs only after
    // this check has passed. connectFailed adds the Try Again button, and a recorded room loss is
    // explained here too.
    if (!network().connected()) {
        gui->space(150);
        if (!network().connecting()) {
            gui->label("   Not connected. Please connect to WIFI", red);
        }
        if (connectFailed) {
            gui->label("   Not connected. Please connect to WIFI", red);
            gui->space(30);
            if (gui->button("Try Again", fixed_width(125))) {
                try_again();
            }
        }
        if (const std::string why = loss_line(language()); !why.empty()) {
            gui->space(10);
            gui->label(why, red);
        }
        return;
    }
    draw_window();
    (void)red;
}

// A line set as the window closes (the countdown's) is read on the menu, under its BACK button.
void WorkerMenu::draw_hidden_error(Gui& gui, const Style& style) {
    if (m_errorDialog.empty()) {
        return;
    }
    // Checked before drawing, so a line past its deadline is cleared without being shown once
    // more.
    if (timeToClearDialog < engine().game_time()) {
        timeToClearDialog = 0.0;
        set_ErrorDialog("");
        return;
    }
    const Vec2 screen = gui.screen_size();
    Style centred = style;
    centred.alignment = TextAnchor::upper_center;
    // The menu's BACK button ends 116 reference pixels under the middle.
    const float below_back = 140.0f * ui_scale(int(screen.x), int(screen.y));
    // With the button ending at 116 and this line's box starting at 140, 24 reference pixels stay
    // free between them at any scale.
    gui.label(Rect{0.0f, screen.y * 0.5f + below_back, screen.x, 40.0f}, m_errorDialog, centred);
}

void WorkerMenu::draw_window() {
    Gui& gui = engine().service<Gui>();
    Network& net = network();
    const int lang = language();
    // Language 1 is Russian and takes its own font; the choice is made in each pass, so a change
    // of language shows at once.
    gui.skin().font = gui.fonts().find(lang == 1 ? ruskyFont : CartoonFont);
    const Vec2 screen = gui.screen_size();
    // Centred across and 50 pixels below the middle: on a 1280 by 720 screen the default 600 by
    // 400 window starts at x = 340, y = 210.
    const Rect rect{(screen.x - WidthAndHeight.x) * 0.5f,
                    (screen.y - WidthAndHeight.y) * 0.5f + 50.0f, WidthAndHeight.x,
                    WidthAndHeight.y};
    gui.box(rect);
    gui.begin_area(rect);
    gui.space(40);

    gui.begin_horizontal();
    gui.label(caption(polePrekladu4, lang), fixed_width(150));
    const std::string name = gui.text_field(net.nickname());
    // The field is redrawn in every pass, but its text goes to the network only when it differs
    // from the nickname.
    if (name != net.nickname()) {
        net.set_nickname(name);
    }
    gui.space(158);
    gui.end_horizontal();
    if (gui.changed()) {
        engine().service<Prefs>().set_string(pref::kLobbyPlayerName, net.nickname());
    }

    gui.space(15);
    gui.begin_horizontal();
    gui.label(caption(polePrekladu5, lang), fixed_width(150));
    // create_room() uses this text as the new room's name; joining ignores it.
    roomName = gui.text_field(roomName);
    gui.set_color(kYellow);
    if (gui.button(caption(polePrekladu3, lang), fixed_size(150, 30))) {
        join_random();
    }
    // Back to white, so the yellow colours only this button.
    gui.set_color(kWhite);
    gui.end_horizontal();

    gui.space(15);
    gui.begin_horizontal();
    gui.end_horizontal();

    if (const std::string why = loss_line(lang); !why.empty()) {
        gui.label(why);
    }
    if (!m_errorDialog.empty()) {
        gui.label(m_errorDialog);
        // The line was already drawn, so this pass still shows it and the next one does not.
        if (timeToClearDialog < engine().game_time()) {
            timeToClearDialog = 0.0;
            set_ErrorDialog("");
        }
    }
    // Without a host on the object the countdown reads 0.
    float countdown = 0.0f;
    if (const auto* host = object().get<LobbyHost>()) {
        countdown = host->choose_countdown();
    }
    gui.label(fmt::format("TIME TO CHOOSE ROOM: {}", countdown));

    gui.begin_horizontal();
    const std::string status = status_line(lang, net.players_online(), net.room_count());
    if (!status.empty()) {
        gui.label(status);
    }
    gui.flexible_space();
    // With the default of 20, the button is still there at 20 beaches and gone at 21.
    if (net.room_count() <= maxRooms) {
        if (gui.button(caption(polePrekladu1, lang), fixed_size(150, 30))) {
            create_room();
        }
    }
    gui.end_horizontal();

    gui.space(15);
    const Vec2 scrolled = gui.begin_scroll_view({scrollPos.x, scrollPos.y});
    scrollPos = {scrolled.x, scrolled.y, 0.0f};
    if (allRooms.empty()) {
        gui.label("NO BEACHES CREATED...");
    } else {
        // A press joins after the loop: joining may change the list under it.
        std::string chosen;
        for (const RoomInfo& room : allRooms) {
            gui.begin_horizontal("box");
            gui.label(room.name, fixed_width(150));
            std::string map;
            // A missing MapName, or one of another type, leaves the caption empty, and the row can
            // still be joined.
            if (auto it = room.properties.find("MapName");
                it != room.properties.end() && it->second.type() == ValueType::string) {
                map = it->second.as_string();
            }
            gui.label(map_caption(map), fixed_width(135));
            gui.label(fmt::format("{}/{}", room.player_count, int(room.max_players)),
                      fixed_width(60));
            gui.flexible_space();
            gui.set_color(kGreen);
            if (gui.button(caption(polePrekladu6, lang), fixed_width(150))) {
                chosen = room.name;
            }
            gui.set_color(kWhite);
            gui.end_horizontal();
        }
        // An empty string stands for no press in this pass.
        if (!chosen.empty()) {
            join(chosen);
        }
    }
    gui.end_scroll_view();
    gui.end_area();
}

}  // namespace fintide
