#pragma once

#include <map>

#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/network/network_behaviour.h"

namespace fintide {

class ShooterGrenades;

// A thrown grenade: flies under gravity from the hand and bursts on the first solid it
// touches (ground, cover, a body part) or when its fuse runs out. Only the thrower's own
// grenade bursts with damage, so every blow it deals leaves his device as his "DoDamage";
// the copies the others see stop where they land and burst harmlessly where the thrower's
// did, when he says so.
class ShooterGrenade : public Behaviour {
public:
    float fuse = 2.5f;            // seconds from the throw to a burst in mid-air
    float radius = 0.12f;         // metres: what it touches
    float blastDamage = 1200.0f;  // at the centre; a blow takes a tenth of it in hit points
    float blastRadius = 6.0f;     // metres
    Vec3 velocity{0.0f};          // metres per second
    bool isRemote = false;        // another player's copy
    // A remote copy that heard nothing bursts this long after its fuse (the thrower left).
    static constexpr float kRemoteGrace = 1.0f;

    int id = 0;                 // the thrower's number for it, the same on every copy
    ObjectRef thrower;          // its avatar: never touched by its own grenade
    Ref<ShooterGrenades> hand;  // the thrower's, told of the burst; may be gone by then

    void on_physics_step() override;
    // Bursts here now: with damage on the thrower's device, harmless on the others.
    void burst(Vec3 at);
    bool landed() const { return m_landed; }

private:
    bool touches(Vec3 at) const;
    float m_age = 0.0f;
    bool m_landed = false;
    bool m_burst = false;
};

// The avatar's grenades: "g" throws one along the heading and a little upwards, at most one
// every `cooldown` seconds. The throw and the burst reach the other copies of the avatar as
// the remote calls "GrenadeThrown" and "GrenadeBurst", which only show it there.
class ShooterGrenades : public NetworkBehaviour {
public:
    Template grenade;          // spawned locally on every device, never network-spawned
    ObjectRef eye;             // thrown from here; the avatar's own position when unset
    float throwSpeed = 11.0f;  // metres per second: about 12 m over flat ground
    float throwAngle = 25.0f;  // degrees above the heading
    float cooldown = 4.0f;     // seconds

    void on_update() override;
    void operations(OperationTable& table) override;

    // Owner only: throws one now when the cooldown allows. Returns it, or null.
    ShooterGrenade* Throw();
    bool ready() const;
    // Game time this copy last showed a throw; < 0: none yet.
    double thrown_at() const { return m_thrown_at; }
    // Remote calls. GrenadeThrown: [id (int), origin (vector3), velocity (vector3)];
    // GrenadeBurst: [id (int), position (vector3)].
    void GrenadeThrown(const Value& args);
    void GrenadeBurst(const Value& args);
    // Called by the owner's grenade as it bursts.
    void burst_of(int id, Vec3 at);

private:
    bool is_mine() const;
    bool from_owner() const;
    ShooterGrenade* spawn(Vec3 origin, Vec3 velocity, bool remote, int id);
    double m_next_throw = 0.0;
    double m_thrown_at = -1.0;
    int m_next_id = 1;
    std::map<int, Ref<ShooterGrenade>> m_flying;  // remote copies in the air, by id
};

}  // namespace fintide
