#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/ref.h"
#include "platform/network/network_behaviour.h"

namespace fintide {

class Animation;
class DrawPlayerName;
class PlayerDamage;
class RoomMultiplayerMenu;

// Keeps the other players' copies of a shooter avatar in step with the owner's: pose, look
// target, name, team, weapon and arm state over the view's stream; the remote copies glide
// towards what they last received, show the weapon the owner holds, and in team matches
// decide whether they can be damaged and whether their name tag shows.
class PlayerNetworkController : public NetworkBehaviour {
public:
    static constexpr float kSmoothing = 8.0f;  // fraction of the gap closed per second

    // --- set on the template ---
    ObjectRef lookTarget;
    ObjectRef thirdPersonWeapons;  // each child is named after its weapon
    Ref<Animation> ruce;           // arm animations: its clip is what plays
    Ref<DrawPlayerName> drawPlayerName;
    Ref<PlayerDamage> playerDamage;
    std::vector<ObjectRef> localObjectsToDeactivate;
    std::vector<Ref<Behaviour>> localScriptsToDeactivate;
    std::vector<ObjectRef> remoteObjectsToDeactivate;
    std::vector<Ref<Behaviour>> remoteScriptsToDeactivate;

    // --- state ---
    bool playerIsOurs = false;
    Ref<RoomMultiplayerMenu> rmm;
    ObjectRef currentActiveWeapon;
    Vec3 correctPlayerPos{0.0f, -100.0f, 0.0f};
    Quat correctPlayerRot{1.0f, 0.0f, 0.0f, 0.0f};
    std::string PlayerName;
    Vec3 lookTargetPos{0.0f};
    Quat lookTargetRot{1.0f, 0.0f, 0.0f, 0.0f};
    std::optional<std::string> playerTeam = std::string();  // none: the owner had no team
    std::string currentAnimation;
    std::string blendedAnimation;
    // Written by the owner's weapons; none until one is held (distinct from "").
    std::optional<std::string> currentWeaponName;
    std::string animType;
    bool strileni = false;  // attacking
    int useThisMove = -1;
    std::optional<std::string> prevWeap = std::string();
    // How many times an arm clip was started, for tests and the trace.
    int ruce_plays = 0;

    void on_create() override;
    void on_update() override;
    void on_serialize(NetworkStream& stream) override;
    void operations(OperationTable& table) override;

    void ReDeactivatePlayerObjects();
    void syncMachineGun(float errorAngle);
    void syncShotGun(int fractions);
    void syncGrenadeLauncher(float initialSpeed);
    void syncKnife();
    // Remote call: [functionName (string), Value (float)].
    void SyncWeaponsRPC(const Value& args);

    static bool is_melee(const std::optional<std::string>& weapon);

private:
    bool m_has_pose = false;  // a remote copy has received its owner's pose
    void deactivate_local();
    void send_weapon_sync(const std::string& method, float value);
    void play(const char* clip);
    void team_rule();
    void weapon_switch();
};

}  // namespace fintide
