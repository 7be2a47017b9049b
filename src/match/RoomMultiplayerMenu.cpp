/*
 * Runs one networked match in a loaded map: it reads the room's settings, keeps the round clock
 * and scores, spawns the local player and food, and goes back to the menu when the room or the
 * connection is gone. Shared state lives in room and player properties; the master client writes
 * the start time and the scores, and the other clients read them. Updates do nothing until
 * on_create() has set m_active. From then on the physics step refreshes leader, clock and scores,
 * and a clock at zero starts RoundEnded(), which hands over to Restart().
 */
#include "match/RoomMultiplayerMenu.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "match/food_path.h"
#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/physics/character_mover.h"
#include "platform/prefs/pref_keys.h"
#include "platform/prefs/prefs.h"
#include "platform/render/quality.h"
#include "platform/spline/spline.h"
#include "platform/spline/spline_follower.h"

namespace fintide {

namespace {

constexpr const char* kTeamA = "TEAM A";
constexpr const char* kTeamB = "TEAM B";
const Quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};

// Kills of a player, or nothing when the player has none. A value of another type throws:
// the step that asked is abandoned.
std::optional<int> kills_of(const NetworkPlayer& p) {
    auto it = p.properties.find("Kills");
    if (it == p.properties.end()) {
        return std::nullopt;
    }
    return it->second.as_int();
}

}  // namespace

RoomMultiplayerMenu::RoomMultiplayerMenu() {
    polePrekladu1 = {"PAUSE", "ПАУЗЫ", "PAUSA", "PAUSA"};
    polePrekladu2 = {"LEADING PLAYER:", "Ведущий игрок:", "Actor principal:", "Protagonista:"};
    polePrekladu3 = {"LEAVE ROOM", "ПОКИНУТЬ КОМНАТУ:", "Dejarlo", "Deixe espaco"};
    polePrekladu4 = {"PLAYER LIST", "список игроков:", "Jugadores", "Jugadores"};
    polePrekladu7 = {"JOIN", "ПРИСОЕДИНИТЬСЯ", "UNIRSE", "JUNTE-SE"};
    polePrekladu6 = {"RESUME", "ПРОДОЛЖИТЬ", "CURRÍCULUM", "CURRÍCULO"};
    // Turns the three-way result of SortPlayers() into "comes before": 7 kills against 3 give 3 -
    // 7 = -4, below zero, so the player with 7 goes first.
    m_sort = [](const NetworkPlayer& a, const NetworkPlayer& b) { return SortPlayers(a, b) < 0; };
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

// Resets the round's figures and tells whether this client is the master. Each client clears its
// own kills and deaths, but only the master stamps a start time and zeroes the team scores. On
// false the caller takes RefTime from the room: on_create() reads it once, Restart() waits for it
// to change.
bool RoomMultiplayerMenu::begin_round() {
    Network& net = network();
    set_own("Kills", Value(0));
    set_own("Deaths", Value(0));
    if (!net.is_master_client()) {
        return false;
    }
    referenceTime = static_cast<float>(net.server_time());
    set_room("RefTime", Value(referenceTime));
    set_room("Team1Score", Value(0));
    set_room("Team2Score", Value(0));
    m_counted_scores = std::array<int, 2>{0, 0};
    return true;
}

// Empty when TeamName is missing or not a string; Restart() treats that like a spectator and
// spawns nothing.
std::string RoomMultiplayerMenu::local_team() const {
    const ValueTable& own = network().local_player_properties();
    auto it = own.find("TeamName");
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
    // back_to_menu() and LoadMap() stop the message queue, so a new session has to start it again.
    net.set_message_queue_running(true);
    isPaused = true;
    QualityNames.assign(QualitySettings::names.begin(), QualitySettings::names.end());
    if (resolutions.empty()) {
        resolutions = engine().service<Application>().resolutions();
    }
    // Starts from the middle entry: 5 resolutions give index 2, 4 give 1. An empty list gives -1 /
    // 2 = 0, which on_update() checks against the size.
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
    if (!room.contains("RoundDuration")) {
        log::warn("room session: the room has no RoundDuration; leaving it");
        net.disconnect();
        if (!net.connected() && !m_loading) {
            back_to_menu();  // a disconnect that reports nothing still ends in the menu
        }
        return;
    }
    // Each value is read under its own guard, so one of the wrong type does not keep the next from
    // being read.
    engine().guarded(*this, "room set-up",
                     [&] { roundDuration = room.at("RoundDuration").as_int(); });
    engine().guarded(*this, "room set-up", [&] {
        if (auto it = room.find("GameMode"); it != room.end()) {
            gameMode = it->second.as_string();
        }
    });
    set_own("TeamName", Value(kSpectators));
    if (!begin_round()) {
        engine().guarded(*this, "room set-up", [&] {
            if (auto it = room.find("RefTime"); it != room.end()) {
                referenceTime = it->second.as_float();
            }
        });
    }
    // Free-for-all spawns draw from both teams' points in one list; it is cleared first so a
    // second run cannot add them twice.
    allSpawnPoints.clear();
    allSpawnPoints.insert(allSpawnPoints.end(), team_1.spawnPoints.begin(),
                          team_1.spawnPoints.end());
    allSpawnPoints.insert(allSpawnPoints.end(), team_2.spawnPoints.begin(),
                          team_2.spawnPoints.end());
    start_routine(WaitBeforeCheck(), "WaitBeforeCheck");
    invoke_repeating("zradlo", 0.0, kFoodPeriod);
}

// Holds round_timer() back for the first 0.3 seconds of the session, so no round can end in that
// time.
Routine RoomMultiplayerMenu::WaitBeforeCheck() {
    delayAction = true;
    co_await wait_seconds(0.3);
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
            fullScreen = !fullScreen;
            const std::string resolution =
                fullScreen && resolutionIndex >= 0 && resolutionIndex < int(resolutions.size())
                    ? resolutions[std::size_t(resolutionIndex)]
                    : std::string();
            engine().trace().emit("fullscreen", {{"on", fullScreen}, {"resolution", resolution}});
            engine().service<Application>().set_fullscreen(fullScreen, resolution);
        }
    }
    const double now = engine().game_time();
    // After a gap longer than updateRate the schedule jumps to just before now, so missed pings
    // are not made up one by one. With a rate of 1 s, a frame of 0.02 s and now at 10, a schedule
    // left at 5 moves to 9.98, sends once and goes on at 10.98. updateRate must be above zero for
    // the loop to end.
    if (now - updateRate > nextUpdateTime) {
        nextUpdateTime = now - engine().delta_time();
    }
    while (nextUpdateTime < now) {
        if (network().in_room()) {
            set_own("Ping", Value(static_cast<std::int32_t>(network().rtt_ms())));
        }
        nextUpdateTime += updateRate;
    }
}

void RoomMultiplayerMenu::on_physics_step() {
    if (!m_active) {
        return;
    }
    // Sorted while paused, and in "DM", where RoundEnded() names the leader as the winner. The
    // guard keeps a Kills value of the wrong type from stopping the clock below.
    if (isPaused || gameMode == "DM") {
        engine().guarded(*this, "leader sort", [&] { leader_sort(); });
    }
    if (!delayAction) {
        round_timer();
    }
    if (network().in_room()) {
        engine().guarded(*this, "team score refresh", [&] { team_score_refresh(); });
    }
}

int RoomMultiplayerMenu::SortPlayers(const NetworkPlayer& a, const NetworkPlayer& b) {
    const std::optional<int> ka = kills_of(a);
    const std::optional<int> kb = kills_of(b);
    if (!ka || !kb) {
        return 0;
    }
    return *kb - *ka;
}

void RoomMultiplayerMenu::leader_sort() {
    // Sorted in a local copy: if a Kills value throws midway, allPlayers keeps its last complete
    // order. Two players who tie are never swapped with each other.
    std::vector<NetworkPlayer> list = network().players();
    // Insertion sort: "no kills" compares equal to everybody, which is no strict weak order,
    // so std::sort could run off the list; this only ever swaps neighbours.
    for (std::size_t i = 1; i < list.size(); ++i) {
        for (std::size_t j = i; j > 0 && m_sort(list[j], list[j - 1]); --j) {
            std::swap(list[j], list[j - 1]);
        }
    }
    allPlayers = std::move(list);
    if (!allPlayers.empty()) {
        leadingPlayer = allPlayers.front().name;
    }
}

void RoomMultiplayerMenu::round_timer() {
    const float now = static_cast<float>(network().server_time());
    // With a duration of 300 s, a start at 1000 and the server at 1120, 180 s remain. Counting
    // from the server's clock and the shared RefTime keeps the clients in step.
    const float remaining = static_cast<float>(roundDuration) - (now - referenceTime);
    if (remaining > 0.0f) {
        currentRoundTime = remaining;
        return;
    }
    currentRoundTime = 0.0f;
    // This is reached on every step while the clock is at zero; roundEnded lets RoundEnded() start
    // once, and Restart() clears it.
    if (!roundEnded) {
        start_routine(RoundEnded(), "RoundEnded");
        isPaused = false;
        roundEnded = true;
    }
}

void RoomMultiplayerMenu::team_score_refresh() {
    const ValueTable& room = network().room_properties();
    auto a = room.find("Team1Score");
    auto b = room.find("Team2Score");
    if (a == room.end() || b == room.end()) {
        return;
    }
    // Both values are converted before either is stored, so a throw cannot leave one new score
    // beside an old one.
    const int first = a->second.as_int();
    const int second = b->second.as_int();
    team1Score = first;
    team2Score = second;
}

// Puts the result in finalText, waits 5 seconds and starts Restart(). "TDM" compares the team
// scores, 3 to 3 being a draw; any other mode names leadingPlayer, which leader_sort() keeps.
Routine RoomMultiplayerMenu::RoundEnded() {
    const ValueTable& room = network().room_properties();
    if (auto it = room.find("GameMode");
        it != room.end() && it->second.type() == ValueType::string) {
        gameMode = it->second.as_string();
    } else if (it != room.end()) {
        log::error("room session: GameMode is not a string; keeping \"{}\"", gameMode);
    }
    if (gameMode == "TDM") {
        if (team1Score == team2Score) {
            finalText = "Draw... Restarting";
        } else if (team1Score > team2Score) {
            finalText = team_1.teamName + " Won... Restarting";
        } else {
            finalText = team_2.teamName + " Won... Restarting";
        }
    } else {
        finalText = leadingPlayer + " is Winner... Restarting";
    }
    engine().trace().emit("round_end", {{"text", finalText}});
    co_await wait_seconds(5.0);
    start_routine(Restart(), "Restart");
}

Routine RoomMultiplayerMenu::Restart() {
    Network& net = network();
    // A client that is not the master looks once per frame until RefTime differs from the value it
    // already holds, which marks the master's new start time. A RefTime that is missing or not a
    // float32 keeps it waiting.
    if (!begin_round()) {
        for (;;) {
            const ValueTable& room = net.room_properties();
            auto it = room.find("RefTime");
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
    co_await wait_seconds(0.2);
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

// Replaces the local avatar with one for teamName. Outside "TDM" the first team's name means a
// free-for-all spawn at a random point of either team; otherwise a point of the team is used, and
// a name other than the first team's counts as the second. Without spawn points, or when the
// network gives no avatar, it returns before the room camera is switched off.
void RoomMultiplayerMenu::SpawnPlayer(const std::string& teamName) {
    Network& net = network();
    if (Player) {
        net.destroy(*Player);
        Player = nullptr;
    }
    set_own("TeamName", Value(teamName));
    const std::string me = net.nickname();
    if (teamName == team_1.teamName && gameMode != "TDM") {
        if (allSpawnPoints.empty()) {
            log::error("room session: no spawn points for a free-for-all spawn");
            return;
        }
        const int index = engine().random().range_int(0, int(allSpawnPoints.size()));
        Object* avatar = net.spawn(playerPrefab.name, Vec3(0.0f), kIdentity, 0);
        if (!avatar) {
            return;
        }
        Player = avatar->ref();
        avatar->set_name(me);
        // The avatar spawns at the origin; the part with the CharacterMover, or the avatar itself
        // without one, is then moved to the point. kocka keeps that part.
        CharacterMover* mover = avatar->get_in_children<CharacterMover>();
        Object& body = mover ? mover->object() : *avatar;
        kocka = body.ref();
        if (Object* point = allSpawnPoints[std::size_t(index)].get()) {
            body.set_position(point->position());
            // The heading of the point's forward: Euler angles would fold a heading past
            // ±90° back towards the front.
            const Vec3 ahead = point->local_rotation() * Vec3(0.0f, 0.0f, 1.0f);
            // Only the heading is kept and any tilt is dropped: a point looking along +X gives
            // atan2(1, 0) = 90°, one looking along -Z gives 180°.
            const float yaw = std::atan2(ahead.x, ahead.z);
            body.set_local_rotation(glm::angleAxis(yaw, Vec3(0, 1, 0)));
        }
    } else {
        AllTeams& team = teamName == team_1.teamName ? team_1 : team_2;
        if (team.spawnPoints.empty()) {
            log::error("room session: team \"{}\" has no spawn points", team.teamName);
            return;
        }
        const int index = engine().random().range_int(0, int(team.spawnPoints.size()));
        Object* point = team.spawnPoints[std::size_t(index)].get();
        Object* avatar = net.spawn(playerPrefab.name, point ? point->position() : Vec3(0.0f),
                                   point ? point->rotation() : kIdentity, 0);
        if (!avatar) {
            return;
        }
        Player = avatar->ref();
        avatar->set_name(me);
    }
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

// Records the team first, since the message to the avatar carries no value. That message goes to
// the avatar's object, not back to this method.
void RoomMultiplayerMenu::SwapTeams(const std::string& teamName) {
    set_own("TeamName", Value(teamName));
    if (Player) {
        Player->send_message("SwapTeams", Value(), MessageOptions::require_receiver);
    }
}

void RoomMultiplayerMenu::LeaveRoom() {
    Network& net = network();
    if (!net.connected() && !net.rejoining()) {
        return;
    }
    // The team is reset before disconnect(), while there is still a room to hold it. The menu is
    // loaded from the network's callbacks, not here.
    if (net.in_room()) {
        set_own("TeamName", Value(kSpectators));
    }
    net.disconnect();
}

// Drops one food object: a random one of the four templates in lidi, set on a random spline from
// spliny. on_create() has it repeated every kFoodPeriod.
void RoomMultiplayerMenu::zradlo() {
    if (lidi.size() < 4 || spliny.empty()) {
        log::error("room session: food needs four templates in lidi and a path in spliny");
        return;
    }
    if (maxFood > 0 && zvirata) {
        // Others' copies live under the same parent; only this player's own drops count.
        const auto& all = zvirata->children();
        const auto mine = std::count_if(all.begin(), all.end(), [](const Object* o) {
            const auto* view = o->get<NetworkView>();
            return view && view->is_mine() && !o->is_destroyed();
        });
        if (mine >= maxFood) {
            return;  // a map where nothing eats the drops
        }
    }
    const int kind = engine().random().range_int(0, 4);
    Object* food = network().spawn(lidi[std::size_t(kind)].name, Vec3(0.0f), kIdentity, 0);
    if (!food) {
        return;
    }
    const int path = engine().random().range_int(0, int(spliny.size()));
    if (auto* follower = food->get<SplineFollower>()) {
        follower->set_spline(spliny[std::size_t(path)]);
    }
    // The limit above counts the children of zvirata, so food left outside it would not count.
    if (zvirata) {
        food->set_parent(zvirata.get());
    }
    if (auto* shared = food->get<FoodPath>()) {
        shared->announce(path);
    }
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
    const int index = team == team_1.teamName ? 0 : team == team_2.teamName ? 1 : -1;
    if (index < 0) {
        log::warn("room session: a team point for \"{}\", which is neither team", team);
        return;
    }
    // The master counts in its own copy, so two points handled before the room table shows the
    // first still go from 4 to 5 to 6. An empty copy is filled from the room; a missing or wrongly
    // typed score starts at 0.
    if (!m_counted_scores) {
        const ValueTable& room = net.room_properties();
        const auto start = [&](const char* key) {
            auto it = room.find(key);
            return it != room.end() && it->second.type() == ValueType::int32 ? it->second.as_int()
                                                                            : 0;
        };
        m_counted_scores = std::array<int, 2>{start("Team1Score"), start("Team2Score")};
    }
    const int score = ++(*m_counted_scores)[std::size_t(index)];
    set_room(index == 0 ? "Team1Score" : "Team2Score", Value(score));
}

void RoomMultiplayerMenu::on_master_client_switched(const NetworkPlayer& /*master*/) {
    m_counted_scores.reset();  // a new master counts on from the room's values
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

// The name is taken by value so that it lives in the coroutine across its waits. The one-second
// wait follows fadeDir, giving the fade time before the scene changes.
Routine RoomMultiplayerMenu::LoadMap(std::string sceneName) {
    network().set_message_queue_running(false);
    fadeDir = 1;
    co_await wait_seconds(1.0);
    log::info("room session: loading \"{}\"", sceneName);
    engine().load_scene(sceneName);
    co_await next_frame();
    log::info("Loading complete");
}

// Rounds up, so a fraction of a second still shows: 0.4 gives 00:01 and 61.2 gives 01:02. Minutes
// wrap at 60.
std::string RoomMultiplayerMenu::clock_text(float seconds) {
    const float t = std::ceil(seconds);
    const int secs = static_cast<int>(std::floor(std::fmod(t, 60.0f)));
    const int mins = static_cast<int>(std::floor(std::fmod(t / 60.0f, 60.0f)));
    return fmt::format("{:02}:{:02}", mins, secs);
}

}  // namespace fintide
