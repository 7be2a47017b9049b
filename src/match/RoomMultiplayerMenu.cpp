#include "match/RoomMultiplayerMenu.h"

#include "match/avatar_spawn.h"
#include "match/food_drops.h"
#include "match/leader_board.h"
#include "match/room_captions.h"
#include "match/room_properties.h"
#include "match/room_screens.h"
#include "match/round_clock.h"
#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/gui/gui.h"
#include "platform/input/input.h"
#include "platform/prefs/pref_keys.h"
#include "platform/prefs/prefs.h"
#include "platform/render/quality.h"

namespace fintide {

namespace {
constexpr double kRespawnDelay = 0.2;     // seconds between the old avatar's removal and the new
constexpr double kLoadFadeSeconds = 1.0;  // the fade before a scene load
}  // namespace

RoomMultiplayerMenu::RoomMultiplayerMenu() {
    polePrekladu1 = {"PAUSE", "ПАУЗЫ", "PAUSA", "PAUSA"};
    polePrekladu2 = {"LEADING PLAYER:", "Ведущий игрок:", "Actor principal:", "Protagonista:"};
    polePrekladu3 = {"LEAVE ROOM", "ПОКИНУТЬ КОМНАТУ:", "Dejarlo", "Deixe espaco"};
    polePrekladu4 = {"PLAYER LIST", "список игроков:", "Jugadores", "Jugadores"};
    polePrekladu7 = room_caption::kJoin;
    polePrekladu6 = {"RESUME", "ПРОДОЛЖИТЬ", "CURRÍCULUM", "CURRÍCULO"};
}

// invoke_repeating() in on_create() names zradlo, and AddTeamPoint() names TeamPoint, by these
// strings, so a rename has to change both places.
void RoomMultiplayerMenu::operations(OperationTable& table) {
    table.add("SpawnPlayer", &RoomMultiplayerMenu::SpawnPlayer);
    table.add("SwapTeams", &RoomMultiplayerMenu::SwapTeams);
    table.add("LeaveRoom", &RoomMultiplayerMenu::LeaveRoom);
    table.add("zradlo", &RoomMultiplayerMenu::zradlo);
    table.add("pausezovat", &RoomMultiplayerMenu::pausezovat);
    table.add("WaitBeforeCheck", &RoomMultiplayerMenu::WaitBeforeCheck);
    table.add("RoundEnded", &RoomMultiplayerMenu::RoundEnded);
    table.add("Restart", &RoomMultiplayerMenu::Restart);
    table.add_remote("TeamPoint", &RoomMultiplayerMenu::TeamPoint);
}

Network& RoomMultiplayerMenu::network() const {
    return engine().service<Network>();
}

// A stored value outside 0 to 3 becomes 0, so the result can index the four-language arrays
// directly.
int RoomMultiplayerMenu::language() const {
    const int index = engine().service<Prefs>().get_int(pref::kLanguage);
    return index >= 0 && index < 4 ? index : 0;
}

bool RoomMultiplayerMenu::begin_round() {
    Network& net = network();
    set_own(room_key::kKills, Value(0));
    set_own(room_key::kDeaths, Value(0));
    if (!net.is_master_client()) {
        return false;
    }
    referenceTime = static_cast<float>(net.server_time());
    set_room(room_key::kRefTime, Value(referenceTime));
    set_room(room_key::kTeam1Score, Value(0));
    set_room(room_key::kTeam2Score, Value(0));
    m_counted_scores.restart();
    return true;
}

std::string RoomMultiplayerMenu::local_team() const {
    const ValueTable& own = network().local_player_properties();
    auto it = own.find(room_key::kTeamName);
    if (it == own.end() || it->second.type() != ValueType::string) {
        return {};
    }
    return it->second.as_string();
}

void RoomMultiplayerMenu::set_own(const std::string& key, const Value& value) {
    network().set_local_player_properties({{key, value}});
}

void RoomMultiplayerMenu::set_room(const std::string& key, const Value& value) {
    network().set_room_properties({{key, value}});
}

void RoomMultiplayerMenu::on_create() {
    if (engine().service<Prefs>().get_int(pref::kSingle) != 0) {
        return;  // single player: the session stays inert
    }
    m_active = true;
    Network& net = network();
    net.set_message_queue_running(true);
    isPaused = true;
    QualityNames.assign(QualitySettings::names.begin(), QualitySettings::names.end());
    if (resolutions.empty()) {
        resolutions = engine().service<Application>().resolutions();
    }
    resolutionIndex = (int(resolutions.size()) - 1) / 2;
    playerList = true;
    team_1.teamName = kTeamA;
    team_2.teamName = kTeamB;
    team_1_Color = {0, 1, 1, 1};
    team_2_Color = {1, 0.92156863f, 0.015686275f, 1};

    if (!net.connected() && !net.rejoining()) {
        // Nothing would report a disconnect any more (a reload after the connection went):
        // go straight back to the menu instead of waiting in an empty map.
        log::warn("room session: not connected to the service; back to the menu");
        back_to_menu();
        return;
    }
    const ValueTable& room = net.room_properties();
    if (!room.contains(room_key::kRoundDuration)) {
        log::warn("room session: the room has no RoundDuration; leaving it");
        net.disconnect();
        if (!net.connected() && !m_loading) {
            back_to_menu();  // a disconnect that reports nothing still ends in the menu
        }
        return;
    }
    engine().guarded(*this, "room set-up",
                     [&] { roundDuration = room.at(room_key::kRoundDuration).as_int(); });
    engine().guarded(*this, "room set-up", [&] {
        if (auto it = room.find(room_key::kGameMode); it != room.end()) {
            gameMode = it->second.as_string();
        }
    });
    set_own(room_key::kTeamName, Value(kSpectators));
    if (!begin_round()) {
        engine().guarded(*this, "room set-up", [&] {
            if (auto it = room.find(room_key::kRefTime); it != room.end()) {
                referenceTime = it->second.as_float();
            }
        });
    }
    allSpawnPoints.clear();
    allSpawnPoints.insert(allSpawnPoints.end(), team_1.spawnPoints.begin(),
                          team_1.spawnPoints.end());
    allSpawnPoints.insert(allSpawnPoints.end(), team_2.spawnPoints.begin(),
                          team_2.spawnPoints.end());
    start_routine(WaitBeforeCheck(), "WaitBeforeCheck");
    invoke_repeating("zradlo", 0.0, kFoodPeriod);
}

Routine RoomMultiplayerMenu::WaitBeforeCheck() {
    delayAction = true;
    co_await wait_seconds(kRoundStartGrace);
    delayAction = false;
}

void RoomMultiplayerMenu::on_update() {
    if (!m_active) {
        return;
    }
    if (Input* input = engine().find_service<Input>()) {
        // Escape is also a gamepad's start and a phone's back key.
        if (input->key_down("tab") || input->key_down("escape")) {
            isPaused = !isPaused;
        }
        if (input->key_down("p")) {
            toggle_fullscreen();
        }
    }
    const int due =
        pings_due(nextUpdateTime, engine().game_time(), engine().delta_time(), updateRate);
    for (int i = 0; i < due; ++i) {
        if (network().in_room()) {
            set_own(room_key::kPing, Value(static_cast<std::int32_t>(network().rtt_ms())));
        }
    }
}

void RoomMultiplayerMenu::toggle_fullscreen() {
    fullScreen = !fullScreen;
    const std::string resolution =
        fullScreen && resolutionIndex >= 0 && resolutionIndex < int(resolutions.size())
            ? resolutions[std::size_t(resolutionIndex)]
            : std::string();
    engine().trace().emit("fullscreen", {{"on", fullScreen}, {"resolution", resolution}});
    engine().service<Application>().set_fullscreen(fullScreen, resolution);
}

void RoomMultiplayerMenu::on_gui() {
    Gui* gui = engine().find_service<Gui>();
    if (!m_active || !gui) {
        return;
    }
    if (guiSkin) {
        gui->set_skin(guiSkin);
    }
    draw_room_hud(*this, *gui, network(), engine().delta_time());
}

void RoomMultiplayerMenu::on_physics_step() {
    if (!m_active) {
        return;
    }
    // Every step, not only while the pause window is open: the board at the left shows the
    // kills and pings of this list, and a copy taken when the window closed would show the
    // others as the spectators they were then, without their kills.
    engine().guarded(*this, "leader sort", [&] { leader_sort(); });
    if (!delayAction) {
        round_timer();
    }
    if (network().in_room()) {
        engine().guarded(*this, "team score refresh", [&] { team_score_refresh(); });
    }
}

void RoomMultiplayerMenu::leader_sort() {
    std::vector<NetworkPlayer> list = network().players();
    sort_by_kills(list);
    allPlayers = std::move(list);
    if (!allPlayers.empty()) {
        leadingPlayer = allPlayers.front().name;
    }
}

void RoomMultiplayerMenu::round_timer() {
    const float now = static_cast<float>(network().server_time());
    const float remaining = round_time_left(roundDuration, referenceTime, now);
    if (remaining > 0.0f) {
        currentRoundTime = remaining;
        return;
    }
    currentRoundTime = 0.0f;
    if (!roundEnded) {
        start_routine(RoundEnded(), "RoundEnded");
        isPaused = false;
        roundEnded = true;
    }
}

void RoomMultiplayerMenu::team_score_refresh() {
    if (const auto scores = room_team_scores(network().room_properties())) {
        team1Score = (*scores)[0];
        team2Score = (*scores)[1];
    }
}

Routine RoomMultiplayerMenu::RoundEnded() {
    const ValueTable& room = network().room_properties();
    if (auto it = room.find(room_key::kGameMode);
        it != room.end() && it->second.type() == ValueType::string) {
        gameMode = it->second.as_string();
    } else if (it != room.end()) {
        log::error("room session: GameMode is not a string; keeping \"{}\"", gameMode);
    }
    finalText = round_result(gameMode == kTeamMatch, team1Score, team2Score, team_1.teamName,
                             team_2.teamName, leadingPlayer);
    engine().trace().emit("round_end", {{"text", finalText}});
    co_await wait_seconds(kResultSeconds);
    start_routine(Restart(), "Restart");
}

Routine RoomMultiplayerMenu::Restart() {
    Network& net = network();
    if (!begin_round()) {
        for (;;) {
            const ValueTable& room = net.room_properties();
            auto it = room.find(room_key::kRefTime);
            if (it != room.end() && it->second.type() == ValueType::float32 &&
                it->second.as_float() != referenceTime) {
                referenceTime = it->second.as_float();
                break;
            }
            co_await next_frame();
        }
    }
    if (Player) {
        net.destroy(*Player);
    }
    co_await wait_seconds(kRespawnDelay);
    const std::string team = local_team();
    if (!team.empty() && team != kSpectators) {
        SpawnPlayer(team);
    }
    roundEnded = false;
    if (!joined) {
        engine().load_scene(engine().scene_name());
    }
    net.disconnect();
}

void RoomMultiplayerMenu::SpawnPlayer(const std::string& teamName) {
    Network& net = network();
    if (Player) {
        net.destroy(*Player);
        Player = nullptr;
    }
    set_own(room_key::kTeamName, Value(teamName));
    const std::string me = net.nickname();
    Object* avatar = nullptr;
    if (teamName == team_1.teamName && gameMode != kTeamMatch) {
        if (allSpawnPoints.empty()) {
            log::error("room session: no spawn points for a free-for-all spawn");
            return;
        }
        const SpawnedAvatar spawned =
            spawn_at_any_point(net, engine().random(), playerPrefab.name, allSpawnPoints);
        avatar = spawned.avatar;
        if (avatar) {
            kocka = spawned.body->ref();
        }
    } else {
        AllTeams& team = teamName == team_1.teamName ? team_1 : team_2;
        if (team.spawnPoints.empty()) {
            log::error("room session: team \"{}\" has no spawn points", team.teamName);
            return;
        }
        avatar = spawn_at_team_point(net, engine().random(), playerPrefab.name, team.spawnPoints);
    }
    if (!avatar) {
        return;
    }
    Player = avatar->ref();
    avatar->set_name(me);
    if (roomCamera) {
        roomCamera->set_active(false);
    }
}

void RoomMultiplayerMenu::JoinTeam(const std::string& teamName, const std::string& announcement) {
    // Tells Restart() not to reload the scene.
    joined = true;
    if (Player) {
        SwapTeams(teamName);
    } else {
        SpawnPlayer(teamName);
    }
    isPaused = false;
    object().send_message("PlayerJoinedTeam", Value(announcement),
                          MessageOptions::dont_require_receiver);
}

void RoomMultiplayerMenu::SwapTeams(const std::string& teamName) {
    set_own(room_key::kTeamName, Value(teamName));
    if (Player) {
        Player->send_message("SwapTeams", Value(), MessageOptions::require_receiver);
    }
}

void RoomMultiplayerMenu::LeaveRoom() {
    Network& net = network();
    if (!net.connected() && !net.rejoining()) {
        return;
    }
    if (net.in_room()) {
        set_own(room_key::kTeamName, Value(kSpectators));
    }
    net.disconnect();
}

void RoomMultiplayerMenu::zradlo() {
    drop_food(network(), engine().random(), lidi, spliny, zvirata, maxFood);
}

void RoomMultiplayerMenu::DestroyZradlo(Object& obj) {
    network().destroy(obj);
}

// Nothing is added locally: the master alone counts, so two clients scoring together cannot both
// write the same next score.
void RoomMultiplayerMenu::AddTeamPoint(const std::string& teamName) {
    NetworkView* view = network_view();
    if (!view) {
        log::error("room session: no network view on \"{}\" for a team point", object().name());
        return;
    }
    view->rpc("TeamPoint", RpcTarget::master_client, {Value(teamName)});
}

void RoomMultiplayerMenu::TeamPoint(const std::string& team) {
    Network& net = network();
    if (!net.is_master_client()) {
        // Sent as the master role moved on: the new master's count has not seen it.
        log::warn("room session: a team point reached a client that is no longer the master");
        return;
    }
    const int index = team_index(team, team_1.teamName, team_2.teamName);
    if (index < 0) {
        log::warn("room session: a team point for \"{}\", which is neither team", team);
        return;
    }
    const int score = m_counted_scores.add_point(index, net.room_properties());
    set_room(team_score_key(index), Value(score));
}

void RoomMultiplayerMenu::on_master_client_switched(const NetworkPlayer& /*master*/) {
    m_counted_scores.forget();
}

void RoomMultiplayerMenu::on_disconnected(const std::string& reason) {
    // A single-player scene never sets m_active and so ignores the network's reports.
    if (!m_active) {
        return;
    }
    log::warn("room session: the connection to the service was lost ({})", reason);
    back_to_menu();
}

void RoomMultiplayerMenu::on_left_room() {
    if (!m_active) {
        return;
    }
    if (Player && !Player->is_destroyed()) {
        network().destroy(*Player);
    }
    back_to_menu();
}

void RoomMultiplayerMenu::back_to_menu() {
    network().set_message_queue_running(false);
    isPaused = false;
    if (roomCamera) {
        roomCamera->set_active(true);
    }
    start_load(returnScene);
}

void RoomMultiplayerMenu::start_load(const std::string& scene) {
    // Leaving and losing the connection both report; one load is enough.
    if (m_loading) {
        return;
    }
    m_loading = true;
    start_routine(LoadMap(scene), "LoadMap");
}

Routine RoomMultiplayerMenu::LoadMap(std::string sceneName) {
    network().set_message_queue_running(false);
    fadeDir = 1;
    co_await wait_seconds(kLoadFadeSeconds);
    log::info("room session: loading \"{}\"", sceneName);
    engine().load_scene(sceneName);
    co_await next_frame();
    log::info("Loading complete");
}

}  // namespace fintide
