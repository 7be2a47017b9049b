#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "lobby/connection_retry.h"
#include "platform/network/network.h"
#include "platform/network/network_behaviour.h"

namespace fintide {

class Gui;
class Skin;
class Style;
class Sprite;
using SkinPtr = std::shared_ptr<Skin>;

// The online lobby beside the main menu on the menu's scene object: connection retry, the
// player's name, creating, joining and randomly joining a beach, the room list, error lines.
// The main menu drives it through show, play2, allRooms and indexCheckboxu.
class WorkerMenu : public NetworkBehaviour {
public:
    static constexpr const char* kGameVersion = "0.9";
    static constexpr double kErrorLife = 4.0;  // seconds an error line stays

    WorkerMenu();

    SkinPtr Skin;                               // applied when set
    std::string ruskyFont = "DejaVuSans";       // window font for Russian
    std::string CartoonFont = "DejaVuSans";     // window font otherwise, and of the red lines
    Vec3 WidthAndHeight{600.0f, 400.0f, 0.0f};  // window size in pixels (x, y)
    std::string roomName = "BEACH ";
    Vec3 scrollPos{0.0f};
    bool connectFailed = false;
    double timeToClearDialog = 0.0;
    // The maps a beach can be made on; the level buttons a1.. choose among them.
    std::array<std::string, 3> poleNAzvuLevelu{"Hra", "island scene", "playground"};
    int indexCheckboxu = 0;           // the chosen map: 0 "Hra", 1 "island scene", 2 "playground"
    std::vector<Ref<Sprite>> sprity;  // one per level button, in the order of a1..a8
    std::array<std::string, 4> polePrekladu1, polePrekladu3, polePrekladu4, polePrekladu5,
        polePrekladu6;
    std::vector<RoomInfo> allRooms;  // the room list as the service last gave it
    bool play2 = false;  // it keeps retrying the connection and refreshing the room list
    bool show = false;   // the lobby draws its window
    // Length of the rounds of the rooms this lobby creates, seconds. Not the player's to
    // change; a test or a bench sets it on the scene object.
    int RoundDuration = 300;
    // While the service reports at most this many beaches the window offers to create one;
    // the service's own room limit is the operator's business (setting lobby.max_rooms).
    int maxRooms = 20;

    const std::string& ErrorDialog() const { return m_errorDialog; }
    void set_ErrorDialog(const std::string& text);

    void on_create() override;
    void on_update() override;
    void on_gui() override;
    void operations(OperationTable& table) override;

    void on_connected_to_server() override;
    void on_connection_failed(const std::string& reason) override;
    void on_disconnected(const std::string& reason) override;
    void on_created_room() override;
    void on_joined_room() override;
    void on_create_room_failed(int code, const std::string& message) override;
    void on_join_room_failed(int code, const std::string& message) override;
    void on_join_random_failed(int code, const std::string& message) override;

    // Level buttons: aK selects level K-1.
    void select_level(int k);
    void a1() { select_level(1); }
    void a2() { select_level(2); }
    void a3() { select_level(3); }
    void a4() { select_level(4); }
    void a5() { select_level(5); }
    void a6() { select_level(6); }
    void a7() { select_level(7); }
    void a8() { select_level(8); }

    // The window's actions, as its buttons run them.
    void create_room();
    void join_random();
    void join(const std::string& name);
    void try_again();

    // The status line for `language`, empty outside the four languages.
    std::string status_line(int language, int players, int rooms) const;
    // Why the last room was left without the player asking, for `language`; empty when it
    // was not.
    std::string loss_line(int language) const;
    RoomLoss loss() const { return m_loss; }
    // The countdown sent the player back to the menu: say so there, in the player's language.
    void time_up();
    int language() const;

private:
    Network& network() const;
    void commit();  // shows the "entering" panel and marks the game online
    void draw_not_connected();
    void draw_window();
    void draw_hidden_error(Gui& gui, const Style& style);

    std::string m_errorDialog;
    ConnectionRetry m_retry;
    RoomLoss m_loss = RoomLoss::none;  // shown until the player picks a room again
};

}  // namespace fintide
