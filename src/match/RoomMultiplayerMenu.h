#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/gui/gui_style.h"
#include "platform/network/network_behaviour.h"

namespace fintide {

class Spline;
class Terrain;

// One side of a room: its name and where its members are placed.
struct AllTeams {
    std::string teamName;
    std::vector<ObjectRef> spawnPoints;  // position and rotation are used
};

using Color4 = glm::vec4;

// The room session: on every client of a room it keeps the shared state of the match in the
// room and player properties (teams, scores, pings, the round's start time), spawns the local
// avatar, drops food, runs the round clock against server time, ends and restarts the round,
// and draws the in-room screens (heads-up display, pause window, scoreboard, fade).
class RoomMultiplayerMenu : public NetworkBehaviour {
public:
    static constexpr const char* kSpectators = "Spectators";
    static constexpr float kFoodPeriod = 6.0f;  // seconds between food drops, per client

    RoomMultiplayerMenu();

    // --- set in the scene ---
    Template playerPrefab;            // the avatar; only its name is used, for network spawns
    std::vector<Template> lidi;       // food templates; the first four are used
    std::vector<Ref<Spline>> spliny;  // paths that spawned food follows
    ObjectRef zvirata;                // parent of spawned food
    int maxFood = 0;       // at most this many of this player's drops alive at once; 0: no limit
    ObjectRef roomCamera;  // overview camera, active while there is no local avatar
    AllTeams team_1, team_2;
    std::array<ObjectRef, 2> Quality;   // read by the shark controller only
    Ref<Terrain> teren;                 // read by the shark controller only
    std::shared_ptr<Skin> guiSkin;      // none: the default skin
    std::string guiSKin1;               // style of the pause window's buttons; empty: "button"
    std::string blackScreen = "white";  // texture drawn (tinted) over the screen in the fade
    std::string returnScene = "menu";   // loaded on leaving the room, at the round's end too

    // --- session state ---
    Color4 team_1_Color{0, 1, 1, 1};
    Color4 team_2_Color{1, 0.92156863f, 0.015686275f, 1};
    ObjectRef Player;                       // the local avatar
    ObjectRef kocka;                        // its character-controller object
    std::vector<NetworkPlayer> allPlayers;  // sorted by kills, most first
    std::vector<ObjectRef> allSpawnPoints;
    std::string gameMode;
    int roundDuration = 0;          // seconds
    float referenceTime = 0.0f;     // server seconds at the round's start
    float currentRoundTime = 0.0f;  // seconds left, never below 0
    int team1Score = 0, team2Score = 0;
    std::string leadingPlayer;
    std::string finalText;
    bool isPaused = false;
    bool roundEnded = false;
    bool joined = false;
    bool delayAction = true;
    float updateRate = 5.0f;  // ping publishing period, seconds
    double nextUpdateTime = 0.0;
    int fadeDir = 0;
    float fadeValue = 0.0f;

    // --- in-room screens ---
    std::array<std::string, 4> polePrekladu1, polePrekladu2, polePrekladu3, polePrekladu4,
        polePrekladu6, polePrekladu7;
    std::vector<std::string> resolutions;
    int resolutionIndex = 3;
    std::vector<std::string> QualityNames;
    bool playerList = false;
    Vec3 scroll3{0.0f};
    bool fullScreen = false;

    void on_create() override;
    void on_update() override;
    void on_physics_step() override;
    void on_gui() override;
    void on_disconnected(const std::string& reason) override;
    void on_left_room() override;
    void on_master_client_switched(const NetworkPlayer& master) override;
    void operations(OperationTable& table) override;

    void SpawnPlayer(const std::string& teamName);
    void SwapTeams(const std::string& teamName);
    void LeaveRoom();
    void zradlo();
    void DestroyZradlo(Object& obj);
    void pausezovat() { isPaused = !isPaused; }
    // The leader sort's comparison: B's kills minus A's; 0 when either has none.
    static int SortPlayers(const NetworkPlayer& a, const NetworkPlayer& b);
    // The team buttons and the free-for-all "JOIN" button.
    void JoinTeam(const std::string& teamName, const std::string& announcement);
    // A kill by a member of the team: one point to its score, counted by the master client.
    void AddTeamPoint(const std::string& teamName);
    // Remote call to the master client, from the killer's device.
    void TeamPoint(const std::string& team);

    Routine WaitBeforeCheck();
    Routine RoundEnded();
    Routine Restart();
    Routine LoadMap(std::string sceneName);

    // "mm:ss" of a remaining time, rounded up to whole seconds; minutes wrap at 60.
    static std::string clock_text(float seconds);
    // The stored language index, 0 when it is outside the four languages.
    int language() const;
    // The local player's "TeamName", empty when absent or not a string.
    std::string local_team() const;

private:
    Network& network() const;
    void set_own(const std::string& key, const Value& value);
    void set_room(const std::string& key, const Value& value);
    void leader_sort();
    void round_timer();
    // Zeroes the own kills and deaths for a new round; the master client also starts the
    // round's clock and zeroes the team scores, and gets true.
    bool begin_round();
    void team_score_refresh();
    void start_load(const std::string& scene);
    void back_to_menu();
    void draw_hud();
    void draw_pause_window();
    void draw_player_row(const NetworkPlayer& p, bool kills_and_deaths, bool named_width,
                         const char* score_caption);

    // Created once and reused by every sort.
    std::function<bool(const NetworkPlayer&, const NetworkPlayer&)> m_sort;
    bool m_active = false;   // set-up ran in online mode
    bool m_loading = false;  // a LoadMap is under way
    // The team scores as the master client counts them; none until this client is the master
    // (it then starts from the room's values). Kills by two machines at once each read the
    // same score, so only one machine may raise it.
    std::optional<std::array<int, 2>> m_counted_scores;
};

}  // namespace fintide
