#pragma once

#include <array>

#include "lobby/lobby_host.h"
#include "platform/network/network_behaviour.h"

namespace fintide {

class Label;
class Slider;

// The main menu: first-run preferences, the stored level, graphics quality, the choice of
// mode and map, links, and the hand-over to the online lobby.
class mainmenu : public NetworkBehaviour, public LobbyHost {
public:
    // Players meet only players of the same game version.
    static constexpr const char* kGameVersion = "0.9";

    bool amazon = false;  // a build for the second store: "more games" opens that store
    Ref<Label> levell;
    Ref<Slider> SetQualityLevelSlider;
    std::array<ObjectRef, 2> Quality;  // [0] low-quality menu content, [1] the richer one
    // [0] [1] mode choice; [2] [3] [4] map choice; [5] [6] [7] hidden while connecting;
    // [8] connecting panel; [9] shown by the lobby when the player commits to a room.
    std::array<ObjectRef, 10> objekty;
    bool odpocet = false;
    double cas = 0.0;
    float cas2 = 30.0f;

    void on_start() override;
    void room_committed() override { show(9, true); }
    float choose_countdown() const override { return cas2; }
    void on_update() override;
    void operations(OperationTable& table) override;

    void singleplayer();
    void multiplayer();
    void back();
    void Play();
    void Play2();
    void back2();
    void pripojit();
    void QualityLevelSlider();
    void rate();
    void moregames();
    void facebook();
    void youtube();
    void google();
    void google2();
    void exit();

private:
    void show(int index, bool visible);
    void play_map(const char* scene, int level_index);
    void open_setting(const char* key);
    float m_applied_slider = -1.0f;  // the slider value last applied
};

}  // namespace fintide
