#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/network/network_behaviour.h"

namespace fintide {

class Camera;
class Collider;
class Label;
class RoomMultiplayerMenu;

// One body part of an avatar: its collider and the damage a weapon deals on it.
struct HitBoxes {
    Ref<Collider> box;
    float damage = 0.0f;
};

// The avatar's hit points. A blow is announced to every copy with "DoDamage" so all copies
// lose the same points; the owner's copy decides which blow was fatal and announces the death
// with "DoDeath", on which every copy breaks up into a ragdoll, the owner counts a death and
// removes the avatar, and the device that dealt that blow counts the kill and the team's
// score. Trigger contacts with rockets, bullets and the dead zone hurt only the copy
// that touched them. A team change breaks the avatar up without counting anything.
class PlayerDamage : public NetworkBehaviour {
public:
    static constexpr float kShakeRate = 15.0f;  // camera slerp factor per second

    // --- set on the template ---
    float hp = 100.0f;
    Template ragdoll;   // spawned locally where the avatar dies or swaps team
    Ref<Label> zivoty;  // shows the current hit points
    std::vector<HitBoxes> hitBoxes;

    // --- state ---
    float currentHp = 0.0f;
    std::optional<Quat> camDefaultRotation;  // owner's copy only
    std::optional<Quat> camRot;              // shake target; none until the first shake
    bool disableDamage = false;              // team mates in team matches
    bool weKilled = false;
    ObjectRef networkObject;
    Ref<RoomMultiplayerMenu> rmm;

    void on_create() override;
    void on_update() override;
    void on_late_update() override;
    void on_trigger_enter(Collider& other) override;
    void operations(OperationTable& table) override;

    // On the attacker's device, on the copy that was hit.
    void TotalDamage(float damage);
    // Explosions on this device: one blow per blast, of the largest amount that reached
    // any of the avatar's colliders this frame, dealt after the frame's updates.
    void ApplyDamage(float damage);
    // The owner's own falls and hazards; nothing on other copies.
    void ApplyFallDamage(float damage);
    void SwapTeams();
    // Remote calls. DoDamage: [damage (float, not negative), source (player)], from the
    // source. DoDeath: the source of the fatal blow (player), from the owner only.
    // DoSwapTeams: from the owner only.
    void DoDamage(const Value& args);
    void DoDeath(const Value& killer);
    void DoSwapTeams();
    void doDamageSingleplayer(float damage);

    Routine DestroyPlayer(double delay);
    Routine doCameraShake();

    // The hit points a networked blow takes: whole, tenths, remainder dropped (97 → 9).
    static int applied_damage(float damage);

private:
    Network& network() const;
    bool is_mine() const;
    // True when the remote call being run comes from the avatar's owner (or there is no view).
    bool sent_by_owner(const char* call) const;
    void die(PlayerRef source);
    Camera* shake_camera() const;
    void show_hp();
    void start_shake();
    Object* spawn_ragdoll();
    void add_own(const std::string& key);

    bool m_dead = false;           // broken up: "DoDeath" ran on this copy
    std::optional<float> m_blast;  // the largest "ApplyDamage" of this frame, not yet dealt
};

}  // namespace fintide
