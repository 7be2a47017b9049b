/*
 * Runs the online room window: on_gui() draws the room list or the create form, chosen by
 * createRoom, while on_update() keeps the connection and allRooms fresh. Joining and creating both
 * lead to on_joined_room(), which takes the map name from the room's properties and starts
 * LoadMap() to load the matching scene. The connectingToRoom flag ties the parts together: joining
 * and loading raise it, the connect, leave and failure callbacks lower it, and FadeScreen() covers
 * the window while it is set.
 */
#include "lobby/ConnectMenu.h"

#include <algorithm>

#include <fmt/format.h>

#include "lobby/lobby_refresh.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_presets.h"
#include "platform/prefs/pref_keys.h"
#include "platform/prefs/prefs.h"

namespace fintide {

namespace {
// An empty string counts as blank too, since all_of is true for no characters. Only spaces are
// tested, so a tab makes a name non-blank.
bool blank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

// A missing key or a value of another type gives an empty string, so properties set by another
// client cannot cause a wrong-type read here.
std::string text_of(const ValueTable& t, const std::string& key) {
    auto it = t.find(key);
    return it != t.end() && it->second.type() == ValueType::string ? it->second.as_string()
                                                                   : std::string();
}
}  // namespace

Network& ConnectMenu::network() const {
    return engine().service<Network>();
}

// The match is exact, and any other name, even the empty one text_of() gives for a missing
// property, leads to "SP".
std::string ConnectMenu::scene_for_map(const std::string& mapName) {
    return mapName == "MILITARY BASE" ? "SP2" : "SP";
}

void ConnectMenu::on_start() {
    Network& net = network();
    net.set_message_queue_running(true);
    net.take_room_loss();  // this window shows no reasons; the menu's lobby must not show it later
    allRooms = net.room_list();
    Random& rng = engine().random();
    newRoomName = "ROOM NAME " + std::to_string(rng.range_int(111, 999));
    playerName = "PLAYER " + std::to_string(rng.range_int(111, 999));
    maxPlayersOptions = {4, 8, 12, 16};
    maxPlayers = maxPlayersOptions[2];
    selectedMap = 0;
    // Zero means that no duration was set, so a value given beforehand is kept and 600 is only the
    // fallback.
    if (roundDuration == 0) {
        roundDuration = 600;
    }
    gameMode = "TDM";
    Prefs& prefs = engine().service<Prefs>();
    // The stored name replaces the random one made above, which therefore shows only until a
    // player first joins a room or opens the create form.
    if (prefs.has_key(pref::kConnectPlayerName)) {
        playerName = prefs.get_string(pref::kConnectPlayerName);
    }
}

void ConnectMenu::on_update() {
    if (m_leaving) {
        return;  // no reconnecting on the way out
    }
    refresh_lobby(engine(), network(), m_retry, kGameVersion, allRooms);
}

void ConnectMenu::leave_to_menu() {
    // This window's connection is of the team matches' version: the menu's lobby makes its own.
    m_leaving = true;
    // m_leaving has to be set before this, or an update before the scene changes could let
    // refresh_lobby() connect again.
    network().disconnect();
    engine().load_scene("menu");
}

// Fills in both fields whichever action is under way, and leaves a name with at least one
// non-space character untouched.
void ConnectMenu::CheckPlayerNameAndRoom() {
    Random& rng = engine().random();
    if (blank(playerName)) {
        playerName = "Player " + std::to_string(rng.range_int(111, 999));
    }
    if (blank(newRoomName)) {
        newRoomName = "Room Name " + std::to_string(rng.range_int(111, 999));
    }
}

void ConnectMenu::join_room(const std::string& name) {
    Network& net = network();
    // The room's session stays inert unless the stored mode is online.
    engine().service<Prefs>().set_int(pref::kSingle, 0);
    // The name goes first, already filled in: the service takes a joining player's name
    // with the join, and the others would see a blank one.
    CheckPlayerNameAndRoom();
    net.set_nickname(playerName);
    net.join_room(name);
    // Starts the fade at once, before the service answers; the failure callbacks take it back.
    connectingToRoom = true;
    engine().service<Prefs>().set_string(pref::kConnectPlayerName, playerName);
}

// Names are filled in before the form is first drawn, so it opens with usable text, and the player
// name is stored even if no room is created.
void ConnectMenu::open_create_form() {
    createRoom = true;
    CheckPlayerNameAndRoom();
    engine().service<Prefs>().set_string(pref::kConnectPlayerName, playerName);
}

void ConnectMenu::create_the_room() {
    // Checked again because both names can have been edited since the form was opened.
    CheckPlayerNameAndRoom();
    Network& net = network();
    net.set_nickname(playerName);
    // This return must precede the clamp below: with no maps its upper bound would be -1, under
    // the lower bound 0, which std::clamp does not allow.
    if (allMaps.empty()) {
        log::error("connect window: no maps to offer; add allMaps to the scene");
        return;
    }
    selectedMap = std::clamp(selectedMap, 0, int(allMaps.size()) - 1);
    RoomSettings options;
    // Limited before the narrowing cast: 300 becomes 255, where the bare cast would wrap to 44.
    options.max_players = static_cast<std::uint8_t>(std::clamp(maxPlayers, 1, 255));
    options.open = true;
    options.visible = true;
    options.lobby_keys = {"MapName", "RoundDuration", "GameMode"};
    // MapName must keep this spelling and stay a string, because the room list and
    // on_joined_room() read it through text_of() and would otherwise see an empty name.
    options.properties = {{"MapName", Value(allMaps[std::size_t(selectedMap)].mapName)},
                          {"RoundDuration", Value(static_cast<std::int32_t>(roundDuration))},
                          {"GameMode", Value(gameMode)}};
    engine().service<Prefs>().set_int(pref::kSingle, 0);
    net.create_room(newRoomName, options);
}

void ConnectMenu::on_joined_room() {
    log::info("Joined room: {}", newRoomName);
    connectingToRoom = true;
    if (m_loading) {
        return;  // the creator hears both "created" and "joined"
    }
    // The map comes from the room, not from this window's own selection, so a joining player loads
    // the one its creator chose.
    start_routine(LoadMap(text_of(network().room_properties(), "MapName")), "LoadMap");
}

// The name is taken by value so that the coroutine keeps its own copy across the wait; a reference
// to the caller's temporary would dangle after the first suspension.
Routine ConnectMenu::LoadMap(std::string mapName) {
    m_loading = true;
    connectingToRoom = true;
    // Paused before the wait, so messages for the room are not delivered to this scene while it is
    // about to be replaced.
    network().set_message_queue_running(false);
    // The second also gives FadeScreen() time to reach full black, which takes about a fifteenth
    // of one.
    co_await wait_seconds(1.0);
    const std::string scene = scene_for_map(mapName);
    engine().load_scene(scene);
    log::info("Loading complete");
    // Message delivery stays paused: the map's session resumes it at set-up.
}

void ConnectMenu::on_connected_to_server() {
    Network& net = network();
    // A room still held from before is left first, since the window works from the lobby.
    if (net.in_room()) {
        net.leave_room();
    }
    connectingToRoom = false;
    // The room list comes to clients in the lobby.
    net.join_lobby();
}

void ConnectMenu::on_left_room() {
    connectingToRoom = false;
}
// Lowering the flag ends the fade and uncovers the window, so the player can choose another room.
void ConnectMenu::on_join_room_failed(int code, const std::string& message) {
    log::warn("connect window: join failed ({}: {})", code, message);
    connectingToRoom = false;
}
// Cleared for the same reason as after a failed join; createRoom is left alone, so the form stays
// open with its entries.
void ConnectMenu::on_create_room_failed(int code, const std::string& message) {
    log::warn("connect window: create failed ({}: {})", code, message);
    connectingToRoom = false;
}
void ConnectMenu::on_joined_lobby() {
    log::info("connect window: joined the lobby");
}
void ConnectMenu::on_player_entered(const NetworkPlayer& player) {
    log::info("connect window: {} entered", player.name);
}
void ConnectMenu::on_disconnected(const std::string& reason) {
    log::info("connect window: disconnected ({})", reason);
}

// ---- the window ----

void ConnectMenu::on_gui() {
    Gui* gui = engine().find_service<Gui>();
    if (!gui) {
        return;
    }
    const bool connected = network().connected();
    gui->set_skin(guiSKin);
    gui->set_color(kWhite);
    gui->set_depth(-2);
    // Disables the controls drawn from here on while there is no connection, so no room can be
    // joined or created then. It is switched back on after the area, or later drawing would stay
    // disabled.
    gui->set_enabled(connected);
    const Vec2 screen = gui->screen_size();
    // Halved as integers to keep the window on whole pixels: a width of 1281 gives 640, not 640.5.
    const float sw = float(int(screen.x) / 2);
    const float sh = float(int(screen.y) / 2);
    gui->begin_area({sw - 247.0f, sh - 160.0f, 490.0f, 330.0f}, "window");
    gui->space(10);
    if (createRoom) {
        draw_create_form();
    } else {
        draw_list_view();
    }
    gui->end_area();
    gui->set_enabled(true);
    if (!connected) {
        gui->box({sw - 75.0f, sh - 15.0f, 150.0f, 30.0f}, "Connecting...");
    }
    // Drawn last so that the black lies over the window and the connecting box.
    FadeScreen();
}

void ConnectMenu::draw_list_view() {
    Gui& gui = engine().service<Gui>();
    const StyleRef button = guiSKin1.empty() ? StyleRef("button") : StyleRef(guiSKin1);
    const Vec2 s = gui.begin_scroll_view({scroll.x, scroll.y}, shrinking_list(465, 225));
    // The position returned must be stored and passed in again on the next draw, or the list would
    // jump back to where it was.
    scroll = {s.x, s.y, 0.0f};
    if (allRooms.empty()) {
        gui.label("NO ROOMS CREATED...");
    } else {
        // A copy: a press below may change the list when the service answers.
        const std::vector<RoomInfo> rooms = allRooms;
        for (const RoomInfo& room : rooms) {
            gui.begin_horizontal("box");
            // Narrower than the window once had them, so JOIN ROOM stays inside the list
            // beside its scroll bar.
            gui.label(room.name, fixed_width(140));
            gui.label(text_of(room.properties, "MapName"), fixed_width(120));
            gui.label(fmt::format("{}/{}", room.player_count, int(room.max_players)),
                      fixed_width(50));
            gui.flexible_space();
            if (gui.button("JOIN ROOM", button, fixed_width(100))) {
                join_room(room.name);
            }
            gui.end_horizontal();
        }
    }
    gui.end_scroll_view();
    gui.space(5);
    gui.begin_horizontal();
    gui.label("PLAYER NAME: ");
    playerName = gui.text_field(playerName, 15, fixed_height(25));
    gui.end_horizontal();
    gui.flexible_space();
    gui.begin_horizontal();
    if (gui.button("MAIN MENU", button, fixed_size(130, 25))) {
        leave_to_menu();
    }
    gui.flexible_space();
    // Only sets createRoom; on_gui() has already chosen the view for this draw, so the form
    // appears with the next one.
    if (gui.button("CREATE ROOM", button, fixed_size(130, 25))) {
        open_create_form();
    }
    gui.end_horizontal();
}

void ConnectMenu::draw_create_form() {
    Gui& gui = engine().service<Gui>();
    const StyleRef button = guiSKin1.empty() ? StyleRef("button") : StyleRef(guiSKin1);
    const StyleRef count = guiSKin2.empty() ? StyleRef("button") : StyleRef(guiSKin2);
    gui.begin_horizontal();
    gui.label("ROOM NAME: ", fixed_width(130));
    newRoomName = gui.text_field(newRoomName, 15, fixed_height(25));
    gui.end_horizontal();
    gui.space(5);

    gui.begin_horizontal();
    gui.label("MAX PLAYERS: ", fixed_width(130));
    for (int option : maxPlayersOptions) {
        // Colour is the only mark of the current choice. It stays set until changed, hence the
        // return to white after each group.
        gui.set_color(option == maxPlayers ? kGreen : kWhite);
        if (gui.button(std::to_string(option), count, fixed_size(27, 25))) {
            maxPlayers = option;
        }
    }
    gui.set_color(kWhite);
    gui.end_horizontal();
    gui.space(5);

    gui.begin_horizontal();
    gui.label("GAME MODE: ", fixed_width(130));
    gui.set_color(gameMode == "TDM" ? kGreen : kWhite);
    if (gui.button("TEAMDEATHMATCH", fixed_size(160, 25))) {
        gameMode = "TDM";
    }
    gui.set_color(gameMode == "DM" ? kGreen : kWhite);
    if (gui.button("DEATHMATCH", fixed_size(140, 25))) {
        gameMode = "DM";
    }
    gui.set_color(kWhite);
    gui.end_horizontal();
    gui.space(5);

    gui.begin_horizontal();
    ScrollBars bars;
    bars.always_vertical = true;
    const Vec2 s =
        gui.begin_scroll_view({mapScroll.x, mapScroll.y}, shrinking_list(240, 160), bars);
    mapScroll = {s.x, s.y, 0.0f};
    for (std::size_t i = 0; i < allMaps.size(); ++i) {
        gui.set_color(int(i) == selectedMap ? kGreen : kWhite);
        if (gui.button(allMaps[i].mapName, fixed_height(25))) {
            selectedMap = int(i);
        }
    }
    gui.set_color(kWhite);
    gui.end_scroll_view();
    gui.space(10);
    // The index is checked before use because only create_the_room() clamps it; with no maps, or a
    // map without a preview, no picture is drawn.
    if (selectedMap >= 0 && selectedMap < int(allMaps.size()) &&
        !allMaps[std::size_t(selectedMap)].mapPreview.empty()) {
        gui.texture(allMaps[std::size_t(selectedMap)].mapPreview, fixed_size(230, 160));
    }
    gui.end_horizontal();

    gui.flexible_space();
    gui.begin_horizontal();
    // Despite its caption this returns to the room list; leaving for the menu scene is done from
    // the list view.
    if (gui.button("MAIN MENU", button, fixed_size(130, 25))) {
        createRoom = false;
    }
    gui.flexible_space();
    if (gui.button("CONTINUE", button, fixed_size(130, 25))) {
        create_the_room();
    }
    gui.end_horizontal();
}

void ConnectMenu::FadeScreen() {
    if (!connectingToRoom) {
        return;
    }
    Gui& gui = engine().service<Gui>();
    // Alpha grows by 15 a second: with a frame time of 1/60 each draw adds 0.25, so the screen is
    // black after four. The clamp holds it at 1 from then on.
    fadeValue = std::clamp(fadeValue + 15.0f * engine().delta_time(), 0.0f, 1.0f);
    const Vec2 screen = gui.screen_size();
    gui.set_color({0.0f, 0.0f, 0.0f, fadeValue});
    gui.texture({0.0f, 0.0f, screen.x, screen.y}, blackScreen);
    // Back to white before the label, which would otherwise be drawn black on black.
    gui.set_color(kWhite);
    gui.label({screen.x / 2.0f - 75.0f, screen.y / 2.0f - 15.0f, 150.0f, 30.0f}, "Loading...");
}

}  // namespace fintide
