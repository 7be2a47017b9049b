#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lobby/connection_retry.h"
#include "platform/network/network.h"
#include "platform/network/network_behaviour.h"

namespace fintide {

class Skin;

// A map offered for new team-match rooms.
struct ConnectMap {
    std::string mapName;
    std::string mapPreview;  // a picture's name; empty: none
};

// The map-select connect window: a lobby of its own for team matches. Lists the open rooms,
// creates rooms with a map, a player limit and a mode, and on entering a room fades to black
// and loads the map's scene. It connects with its own game version, so it sees only rooms
// made by this window.
class ConnectMenu : public NetworkBehaviour {
public:
    static constexpr const char* kGameVersion = "v0.0.1";

    // --- set in the scene ---
    std::shared_ptr<Skin> guiSKin;      // none: the default skin
    std::string guiSKin1;               // button style; empty: "button"
    std::string guiSKin2;               // player-count button style; empty: "button"
    std::string blackScreen = "white";  // drawn black over the screen while entering
    int roundDuration = 600;            // seconds; 0 becomes 600
    std::vector<ConnectMap> allMaps;

    // --- state ---
    std::vector<int> maxPlayersOptions{4, 8, 12, 16};
    int maxPlayers = 12;
    int selectedMap = 0;
    std::string gameMode = "TDM";
    std::string newRoomName;
    std::string playerName;
    Vec3 scroll{0.0f};
    Vec3 mapScroll{0.0f};
    std::vector<RoomInfo> allRooms;
    bool createRoom = false;
    bool connectingToRoom = false;
    float fadeValue = 0.0f;

    void on_start() override;
    void on_update() override;
    void on_gui() override;

    void on_connected_to_server() override;
    void on_disconnected(const std::string& reason) override;
    void on_joined_lobby() override;
    void on_joined_room() override;
    void on_left_room() override;
    void on_join_room_failed(int code, const std::string& message) override;
    void on_create_room_failed(int code, const std::string& message) override;
    void on_player_entered(const NetworkPlayer& player) override;

    // The window's actions, as its buttons run them.
    void join_room(const std::string& name);
    void open_create_form();
    void create_the_room();
    void CheckPlayerNameAndRoom();
    // "MAIN MENU": ends this window's connection and loads the menu.
    void leave_to_menu();
    Routine LoadMap(std::string mapName);

    // The scene that a room's map name opens.
    static std::string scene_for_map(const std::string& mapName);

private:
    Network& network() const;
    void draw_list_view();
    void draw_create_form();
    void FadeScreen();

    ConnectionRetry m_retry;
    bool m_loading = false;
    bool m_leaving = false;  // MAIN MENU was pressed
};

}  // namespace fintide
