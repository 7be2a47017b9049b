#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "match/RoomMultiplayerMenu.h"
#include "platform/network/network_behaviour.h"

namespace fintide {

// One notice of the kill feed.
struct WhoKillWho {
    WhoKillWho(std::string string1, std::string string2, std::string string3, Color4 color1,
               Color4 color2, float timer1)
        : killer(std::move(string1)),
          killed(std::move(string2)),
          middleText(std::move(string3)),
          killerColor(color1),
          killedColor(color2),
          timer(timer1) {}
    std::string killer;
    std::string killed;
    std::string middleText;
    Color4 killerColor;
    Color4 killedColor;
    float timer;  // seconds left
};

// The kill feed at the right edge of the room's screen: joins, leaves, kills, falls and team
// choices, announced by one machine to all players; 30 s each, five at most.
class WhoKilledWho : public NetworkBehaviour {
public:
    static constexpr float kLifetime = 30.0f;
    static constexpr std::size_t kCapacity = 5;

    std::shared_ptr<Skin> guiSkin;       // none: the default skin
    std::vector<WhoKillWho> whoKillWho;  // oldest first
    Ref<RoomMultiplayerMenu> rmm;

    void on_start() override;
    void on_update() override;
    void on_gui() override;
    void on_player_left(const NetworkPlayer& player) override;
    void on_player_entered(const NetworkPlayer& player) override;
    void on_left_room() override;
    void on_joined_room() override;
    void on_created_room() override;
    void operations(OperationTable& table) override;

    void PlayerJoinedRoom();
    void AddKillNotification(std::string killed);
    void PlayerFellDown(std::string playerName);
    void PlayerJoinedTeam(std::string teamName);
    void PlayerLeftRoom(std::string playerName);
    // Remote call: (killer, killed, middleText, teamName); a null teamName is "absent".
    void networkAddMessage(Value args);

private:
    // Actors whose departure was announced: a dropped player is reported twice (slot held,
    // slot gone) and must be announced once.
    std::set<std::int32_t> m_departed;
    void announce(const std::string& killer, const std::string& killed, const std::string& middle,
                  const Value& teamName);
};

}  // namespace fintide
