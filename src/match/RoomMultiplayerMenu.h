#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "match/room_pings.h"
#include "match/team_scores.h"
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
// room and player properties (teams, scores, pings, the round's start time), and runs the
// match through its units: the round clock (round_clock.h), spawning the local avatar
// (avatar_spawn.h), food drops (food_drops.h), the leader board (leader_board.h), the team
// scores (team_scores.h), the pings (room_pings.h) and the in-room screens (room_screens.h).
class RoomMultiplayerMenu : public NetworkBehaviour {
public:
    RoomMultiplayerMenu();

    // --- set in the scene ---
    Template playerPrefab;            // the avatar; only its name is used, for network spawns
    std::vector<Template> lidi;       // food templates; the first four are used
    std::vector<Ref<Spline>> spliny;  // paths that spawned food follows
    ObjectRef zvirata;                // parent of spawned food
    int maxFood = 0;          // at most this many of this player's drops alive at once; 0: no limit
    ObjectRef roomCamera;     // overview camera, active while there is no local avatar
    AllTeams team_1, team_2;  // the two sides; named TEAM A and TEAM B on set-up
    std::array<ObjectRef, 2> Quality;   // read by the shark controller only
    Ref<Terrain> teren;                 // read by the shark controller only
    std::shared_ptr<Skin> guiSkin;      // none: the default skin
    std::string guiSKin1;               // style of the pause window's buttons; empty: "button"
    std::string blackScreen = "white";  // texture drawn (tinted) over the screen in the fade
    std::string returnScene = "menu";   // loaded on leaving the room, at the round's end too

    // --- session state ---
    Color4 team_1_Color{0, 1, 1, 1};                       // TEAM A's names: cyan
    Color4 team_2_Color{1, 0.92156863f, 0.015686275f, 1};  // TEAM B's: yellow
    ObjectRef Player;                                      // the local avatar
    ObjectRef kocka;                                       // its character-controller object
    std::vector<NetworkPlayer> allPlayers;                 // sorted by kills, most first
    std::vector<ObjectRef> allSpawnPoints;                 // both teams' points: free for all
    std::string gameMode;                // the room's mode: kTeamMatch or free for all
    int roundDuration = 0;               // seconds
    float referenceTime = 0.0f;          // server seconds at the round's start
    float currentRoundTime = 0.0f;       // seconds left, never below 0
    int team1Score = 0, team2Score = 0;  // kills, as the room has them
    std::string leadingPlayer;           // name of the most kills
    std::string finalText;               // the round's result line
    bool isPaused = false;               // the pause window is open
    bool roundEnded = false;             // the result shows; the restart is under way
    bool joined = false;                 // a team or JOIN was chosen in this room
    bool delayAction = true;             // the start's grace: the clock ends nothing yet
    float updateRate = kPingPeriod;      // ping publishing period, seconds
    double nextUpdateTime = 0.0;         // game seconds of the next ping
    int fadeDir = 0;                     // 1: fading out for a load
    float fadeValue = 0.0f;              // the fade's opacity, 0 to 1

    // --- in-room screens ---
    // Captions in the four languages: PAUSE, LEADING PLAYER:, LEAVE ROOM, PLAYER LIST,
    // RESUME, JOIN.
    std::array<std::string, 4> polePrekladu1, polePrekladu2, polePrekladu3, polePrekladu4,
        polePrekladu6, polePrekladu7;
    std::vector<std::string> resolutions;   // "WxH" offered to full screen
    int resolutionIndex = 3;                // the one P switches to
    std::vector<std::string> QualityNames;  // the engine's quality levels
    bool playerList = false;                // the pause window lists the players
    Vec3 scroll3{0.0f};                     // the player list's scroll, pixels
    bool fullScreen = false;                // P toggled full screen on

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
    void toggle_fullscreen();
    void start_load(const std::string& scene);
    void back_to_menu();

    bool m_active = false;   // set-up ran in online mode
    bool m_loading = false;  // a LoadMap is under way
    TeamScoreCount m_counted_scores;
};

}  // namespace fintide
