#include "lobby/WorkerMenu.h"

#include "lobby/lobby_captions.h"
#include "lobby/lobby_host.h"
#include "lobby/lobby_refresh.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/gui/widgets.h"
#include "platform/prefs/pref_keys.h"
#include "platform/prefs/prefs.h"

namespace fintide {

WorkerMenu::WorkerMenu() {
    polePrekladu1 = lobby_caption::kCreateBeach;
    polePrekladu3 = lobby_caption::kJoinRandom;
    polePrekladu4 = lobby_caption::kPlayerName;
    polePrekladu5 = lobby_caption::kBeachName;
    polePrekladu6 = lobby_caption::kJoin;
}

void WorkerMenu::operations(OperationTable& table) {
    table.add("a1", &WorkerMenu::a1);
    table.add("a2", &WorkerMenu::a2);
    table.add("a3", &WorkerMenu::a3);
    table.add("a4", &WorkerMenu::a4);
    table.add("a5", &WorkerMenu::a5);
    table.add("a6", &WorkerMenu::a6);
    table.add("a7", &WorkerMenu::a7);
    table.add("a8", &WorkerMenu::a8);
}

Network& WorkerMenu::network() const {
    return engine().service<Network>();
}

// Returned as stored, so callers check the range: time_up() falls back to English, while
// status_line() and loss_line() return an empty string outside 0 to 3.
int WorkerMenu::language() const {
    return engine().service<Prefs>().get_int(pref::kLanguage);
}

void WorkerMenu::set_ErrorDialog(const std::string& text) {
    m_errorDialog = text;
    // Clearing the line leaves the timer alone; a text set at game time 10 gets the deadline 14.
    if (!text.empty()) {
        timeToClearDialog = engine().game_time() + kErrorLife;
    }
}

// The random number makes a clash less likely with a beach somebody else has already named, which
// can fail the creation.
void WorkerMenu::on_create() {
    roomName = roomName + " " + std::to_string(engine().random().range_int(0, 999));
}

// k counts from 1, so a3 stores index 2, "playground". The index is stored even when that button
// has no sprite, and create_room() checks it against the map list.
void WorkerMenu::select_level(int k) {
    for (Ref<Sprite>& s : sprity) {
        if (s) {
            s->image = "Button Red A";
        }
    }
    if (k - 1 < int(sprity.size()) && sprity[std::size_t(k - 1)]) {
        sprity[std::size_t(k - 1)]->image = "Button Blue A";
    }
    indexCheckboxu = k - 1;
}

void WorkerMenu::on_update() {
    if (show) {
        if (const RoomLoss loss = network().take_room_loss(); loss != RoomLoss::none) {
            m_loss = loss;
        }
    }
    // A room loss is picked up above even while play2 is off, so the window can still explain it.
    if (!play2) {
        return;
    }
    refresh_lobby(engine(), network(), m_retry, kGameVersion, allRooms);
}

void WorkerMenu::commit() {
    m_loss = RoomLoss::none;
    if (auto* host = object().get<LobbyHost>()) {
        host->room_committed();
    }
}

void WorkerMenu::join_random() {
    commit();
    engine().service<Prefs>().set_int(pref::kSingle, 0);
    network().join_random_room();
}

void WorkerMenu::join(const std::string& name) {
    commit();
    engine().service<Prefs>().set_int(pref::kSingle, 0);
    network().join_room(name);
}

void WorkerMenu::create_room() {
    // Checked before commit(), so an index without a map does not bring up the host's panel.
    if (indexCheckboxu < 0 || indexCheckboxu >= int(poleNAzvuLevelu.size())) {
        return;
    }
    RoomSettings options;
    options.max_players = 6;
    options.player_ttl_ms = 5000;
    options.open = true;
    options.visible = true;
    options.lobby_keys = {"MapName"};
    // The window's room rows read MapName from the listed rooms; the match session reads
    // RoundDuration and GameMode from the room itself and leaves a room without RoundDuration.
    options.properties = {{"MapName", Value(poleNAzvuLevelu[std::size_t(indexCheckboxu)])},
                          {"RoundDuration", Value(static_cast<std::int32_t>(RoundDuration))},
                          {"GameMode", Value("DM")}};
    commit();
    network().create_room(roomName, options);
}

void WorkerMenu::try_again() {
    // Connects at once, outside the 3-second spacing that ConnectionRetry keeps.
    connectFailed = false;
    network().connect(kGameVersion);
}

std::string WorkerMenu::loss_line(int lang) const {
    static const char* lost[] = {"Connection lost for too long: you left the beach.",
                                 "Связь пропала надолго: вы покинули дом.",
                                 "Conexion perdida demasiado tiempo: dejaste la casa.",
                                 "Conexao perdida por muito tempo: voce saiu da casa."};
    static const char* unknown_map[] = {
        "That beach's map is not in this game.", "Карты этого дома нет в игре.",
        "El mapa de esa casa no esta en el juego.", "O mapa dessa casa nao esta no jogo."};
    if (lang < 0 || lang > 3 || m_loss == RoomLoss::none) {
        return {};
    }
    return m_loss == RoomLoss::unknown_scene ? unknown_map[lang] : lost[lang];
}

void WorkerMenu::time_up() {
    static const char* lines[] = {"Time is up: choose again.", "Время вышло: выберите снова.",
                                  "Se acabo el tiempo: elige otra vez.",
                                  "O tempo acabou: escolha de novo."};
    const int lang = language();
    set_ErrorDialog(lines[lang >= 0 && lang < 4 ? lang : 0]);
}

std::string WorkerMenu::status_line(int lang, int players, int rooms) const {
    static const char* first[] = {
        " users are online in ", " пользователи находятся в оперативном режиме ",
        " los jugadores estan en linea en ", " jogadores estao online em "};
    static const char* second[] = {" beaches.", " номера.", " casas.", " casas."};
    if (lang < 0 || lang > 3) {
        return {};
    }
    // For language 0, 12 players and 3 rooms: "12 users are online in 3 beaches."
    return std::to_string(players) + first[lang] + std::to_string(rooms) + second[lang];
}

void WorkerMenu::on_created_room() {
    log::info("lobby: room \"{}\" created", network().room_name());
    // Set before the level loads, because the match session stays inert in a scene opened with
    // kSingle nonzero.
    engine().service<Prefs>().set_int(pref::kSingle, 0);
    if (indexCheckboxu >= 0 && indexCheckboxu < int(poleNAzvuLevelu.size())) {
        network().load_level(poleNAzvuLevelu[std::size_t(indexCheckboxu)]);
    }
}

void WorkerMenu::on_joined_room() {
    engine().service<Prefs>().set_int(pref::kSingle, 0);
    log::info("lobby: joined room \"{}\"", network().room_name());
}

void WorkerMenu::on_create_room_failed(int /*code*/, const std::string& /*message*/) {
    set_ErrorDialog(lobby_error::kCreateFailed);
}

void WorkerMenu::on_join_room_failed(int /*code*/, const std::string& message) {
    set_ErrorDialog(lobby_error::kJoinFailed + message);
}

void WorkerMenu::on_join_random_failed(int /*code*/, const std::string& /*message*/) {
    set_ErrorDialog(lobby_error::kJoinRandomFailed);
}

void WorkerMenu::on_connected_to_server() {
    // The room list and the counts come to players in the lobby.
    network().join_lobby();
}

void WorkerMenu::on_connection_failed(const std::string& reason) {
    connectFailed = true;
    log::warn("lobby: connection failed ({})", reason);
}

void WorkerMenu::on_disconnected(const std::string& reason) {
    log::info("lobby: disconnected ({})", reason);
    connectFailed = true;  // "Try Again" after any disconnect, not only a failed first try
}

}  // namespace fintide
