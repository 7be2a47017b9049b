#include "frontend/mainmenu.h"

#include <algorithm>

#include "lobby/WorkerMenu.h"
#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/gui/widgets.h"
#include "platform/network/network.h"
#include "platform/prefs/pref_keys.h"
#include "platform/prefs/prefs.h"
#include "platform/render/quality.h"

namespace fintide {

void mainmenu::operations(OperationTable& table) {
    table.add("singleplayer", &mainmenu::singleplayer);
    table.add("multiplayer", &mainmenu::multiplayer);
    table.add("back", &mainmenu::back);
    table.add("Play", &mainmenu::Play);
    table.add("Play2", &mainmenu::Play2);
    table.add("back2", &mainmenu::back2);
    table.add("pripojit", &mainmenu::pripojit);
    table.add("QualityLevelSlider", &mainmenu::QualityLevelSlider);
    table.add("rate", &mainmenu::rate);
    table.add("moregames", &mainmenu::moregames);
    table.add("facebook", &mainmenu::facebook);
    table.add("youtube", &mainmenu::youtube);
    table.add("google", &mainmenu::google);
    table.add("google2", &mainmenu::google2);
    table.add("exit", &mainmenu::exit);
}

// An unassigned panel is skipped, but the index is not checked: it must lie within objekty, 0 to
// 9.
void mainmenu::show(int index, bool visible) {
    if (objekty[index]) {
        objekty[index]->set_active(visible);
    }
}

void mainmenu::on_start() {
    engine().set_time_scale(1.0f);
    Application& app = engine().service<Application>();
    app.keep_screen_on();
    Prefs& prefs = engine().service<Prefs>();
    // kAdvert doubles as the first-run marker: while it is absent the whole group gets its
    // defaults, and afterwards none of them is touched, so a stored level survives.
    if (!prefs.has_key(pref::kAdvert)) {
        prefs.set_int(pref::kAdvert, 0);
        prefs.set_int(pref::kShowToast, 0);
        prefs.set_int(pref::kRemindValue, 0);
        prefs.set_float(pref::kQuality, 0.0f);
        prefs.set_int(pref::kLevel, 1);
    }
    // Tested apart from the group above, so preferences that already hold kAdvert but no mode
    // still get one.
    if (!prefs.has_key(pref::kSingle)) {
        prefs.set_int(pref::kSingle, 1);
    }
    if (levell) {
        levell->set_text("LEVEL: " + std::to_string(prefs.get_int(pref::kLevel)));
    }
    const int skore = prefs.get_int(pref::kSkore);
    // A skore of 5 with kShowToast 0 and kRemindValue 0 calls rate(); a skore of 3, or a
    // kRemindValue of 5, does not.
    if (skore > 3 && prefs.get_int(pref::kShowToast) == 0 &&
        prefs.get_int(pref::kRemindValue) < skore) {
        rate();
    }
    if (SetQualityLevelSlider) {
        SetQualityLevelSlider->set_value(prefs.get_float(pref::kQuality));
    }
    // Applies the restored value now and records it in m_applied_slider, so on_update() does not
    // take it for a move by the player.
    QualityLevelSlider();
    // Taken out of a room without asking: back to the lobby, which says why.
    Network* network = engine().find_service<Network>();
    WorkerMenu* lobby = object().get<WorkerMenu>();
    if (network && lobby && network->room_loss() != RoomLoss::none) {
        const auto& levels = lobby->poleNAzvuLevelu;
        // The lost room's scene is turned back into its index in the lobby's level list; a scene
        // not found there falls back to 0. multiplayer() must run first: it sets kSingle to 0,
        // which sends play_map() down the lobby path, where the empty scene name is never loaded.
        const auto it = std::find(levels.begin(), levels.end(), network->lost_room_scene());
        multiplayer();
        play_map("", it == levels.end() ? 0 : int(it - levels.begin()));
    }
}

void mainmenu::on_update() {
    // The slider's change callback: apply a value the player moved it to.
    if (SetQualityLevelSlider && SetQualityLevelSlider->value() != m_applied_slider) {
        QualityLevelSlider();
    }
    const double now = engine().game_time();
    // At most one tick is taken per update, once more than a second has passed since the last, so
    // cas2 goes from 30 to 0 in 30 ticks.
    if (now - cas > 1.0 && odpocet) {
        cas = now;
        cas2 -= 1.0f;
        if (cas2 <= 0.0f) {
            back2();
            odpocet = false;
            // Told only after back2(), which empties the lobby's dialog text; in the other order
            // that would wipe whatever time_up() had put there.
            if (WorkerMenu* lobby = object().get<WorkerMenu>()) {
                lobby->time_up();
            }
        }
    }
}

void mainmenu::QualityLevelSlider() {
    if (!SetQualityLevelSlider) {
        log::error("mainmenu: no quality slider in the scene");
        return;
    }
    const float value = SetQualityLevelSlider->value();
    m_applied_slider = value;
    QualitySettings& quality = engine().service<QualitySettings>();
    auto set = [&](int level, bool low) {
        quality.set_level(level);
        if (Quality[0])
            Quality[0]->set_active(low);
        if (Quality[1])
            Quality[1]->set_active(!low);
    };
    if (value == 0.0f) {
        set(3, true);
    } else if (value == 0.5f) {
        set(4, false);
    } else if (value == 1.0f) {
        set(5, false);
    }
    engine().service<Prefs>().set_float(pref::kQuality, value);
}

void mainmenu::singleplayer() {
    engine().service<Prefs>().set_int(pref::kSingle, 1);
    show(0, false);
    show(1, false);
    show(2, true);
    show(3, true);
    show(4, true);
}

void mainmenu::multiplayer() {
    engine().service<Prefs>().set_int(pref::kSingle, 0);
    show(0, false);
    show(1, false);
    show(2, true);
    show(3, true);
    show(4, true);
}

void mainmenu::back() {
    show(0, true);
    show(1, true);
    show(2, false);
    show(3, false);
    show(4, false);
}

void mainmenu::play_map(const char* scene, int level_index) {
    if (engine().service<Prefs>().get_int(pref::kSingle) == 1) {
        engine().load_scene(scene);
        return;
    }
    pripojit();
    if (WorkerMenu* lobby = object().get<WorkerMenu>()) {
        lobby->select_level(level_index + 1);  // marks its button, too
    }
    show(5, false);
    show(6, false);
    show(7, false);
    show(8, true);
}

void mainmenu::Play() {
    play_map("Hra", 0);
}
void mainmenu::Play2() {
    play_map("island scene", 1);
}

void mainmenu::pripojit() {
    // The countdown restarts from 30 on each call, whatever the last attempt left in cas2.
    odpocet = true;
    cas2 = 30.0f;
    WorkerMenu* lobby = object().get<WorkerMenu>();
    if (lobby) {
        lobby->show = true;
    }
    Network& network = engine().service<Network>();
    network.automatic_scene_sync = true;
    network.set_message_queue_running(true);
    // From whatever state the last session left: a closed connection, one still closing, or
    // the connect window's of another version.
    network.connect(kGameVersion);
    if (network.nickname().empty()) {
        // The name a player had, typed or given, stays his; a new player gets one and keeps it.
        Prefs& prefs = engine().service<Prefs>();
        std::string name = prefs.get_string(pref::kLobbyPlayerName);
        if (name.empty()) {
            name = "SHARK " + std::to_string(engine().random().range_int(1, 9999));
            prefs.set_string(pref::kLobbyPlayerName, name);
        }
        network.set_nickname(name);
    }
    if (lobby) {
        // Every session keeps reconnecting and refreshing, not only the first one.
        lobby->play2 = true;
        lobby->allRooms = network.room_list();
    }
}

void mainmenu::back2() {
    cas2 = 30.0f;
    Network& network = engine().service<Network>();
    // An attempt still under way is closed too, so going back during connecting does not leave a
    // connection to complete behind the menu.
    if (network.connected() || network.connecting()) {
        network.leave_room();
        network.disconnect();
    }
    if (WorkerMenu* lobby = object().get<WorkerMenu>()) {
        lobby->play2 = false;
        lobby->show = false;
        lobby->set_ErrorDialog("");  // the lobby's lines belong to the lobby's window
    }
    show(8, false);
    show(5, true);
    show(6, true);
    show(7, true);
}

// Addresses come from the application's settings; an empty one is logged and nothing is opened.
void mainmenu::open_setting(const char* key) {
    Application& app = engine().service<Application>();
    const std::string address = app.setting(key);
    if (address.empty()) {
        log::warn("no address set for {}", key);
        return;
    }
    app.open_url(address);
}

void mainmenu::rate() {
    open_setting("store.page");
}
void mainmenu::moregames() {
    open_setting(amazon ? "store.second_store_search" : "store.publisher_search");
}
void mainmenu::facebook() {
    open_setting("maker.social_page");
}
void mainmenu::youtube() {
    open_setting("maker.video_page");
}
void mainmenu::google() {
    open_setting("maker.web_page");
}
void mainmenu::google2() {}
void mainmenu::exit() {
    engine().service<Application>().quit();
}

}  // namespace fintide
