#pragma once

#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

namespace fintide {

class CharacterMover;
class GunEffects;
class Label;
class PlayerDamage;
class PlayerNetworkController;

// Tag of the objects that carry an ExplosiveBarrel.
inline constexpr const char* kBarrelTag = "barrel";

// The owner's legs: turn with "Horizontal", walk with "Vertical", fall under gravity.
class ShooterMotor : public Behaviour {
public:
    float walkSpeed = 5.0f;    // metres per second
    float turnSpeed = 140.0f;  // degrees per second
    float gravity = 20.0f;     // metres per second squared
    Ref<CharacterMover> mover;

    void on_update() override;

private:
    float m_fall_speed = 0.0f;
};

// One weapon the avatar can hold. A melee weapon hits the nearest opponent in front within
// its reach; a gun hits the first hit box its line of fire crosses, for that part's damage.
struct ShooterWeapon {
    std::string name;  // the third-person model's name
    bool melee = false;
    float damage = 0.0f;    // melee: the blow; guns use the hit box's damage times this
    float range = 0.0f;     // metres
    float cooldown = 0.0f;  // seconds between attacks
    int magazine = 0;       // rounds a load; 0: nothing to count (a blade)
    float reload = 1.5f;    // seconds to load again
};

// The owner's hands: "1" takes the first weapon, "2" the second, "q" the other one; holding
// "space" (or the pointer) attacks. A gun's load runs out and is loaded again, at once when
// empty or on "r". Writes what the arms show into the replication.
class ShooterWeapons : public Behaviour {
public:
    std::vector<ShooterWeapon> weapons;
    int current = 0;
    Ref<PlayerNetworkController> controller;
    ObjectRef eye;            // the line of fire starts here, along the avatar's heading
    Ref<GunEffects> effects;  // the held gun's flash and tracer
    Ref<Label> ammo;          // the rounds left in the load; empty for a blade

    void on_start() override;
    void on_update() override;

    // Fires once now, whatever the cooldown and the load. Returns the avatar hit, or null
    // (also when a fuel tank took the shot).
    PlayerDamage* attack();
    int hits() const { return m_hits; }
    int rounds() const { return m_rounds; }  // in the held gun's load
    bool reloading() const;

private:
    void hold(int index);
    void start_reload();
    void show_ammo();
    double m_next_attack = 0.0;
    int m_hits = 0;
    int m_rounds = -1;          // < 0: not loaded yet
    double m_loaded_at = -1.0;  // game time a reload ends; < 0: none under way
};

// What is left of an avatar: lies where it fell; on its owner's device it brings him back
// into the match a few seconds later, on the others it only keeps its camera off.
class ShooterRagdoll : public Behaviour {
public:
    float respawnDelay = 3.0f;  // seconds
    float lifetime = 8.0f;      // seconds before it goes away on the other devices
    ObjectRef cameraObject;

    void operations(OperationTable& table) override;
    void RespawnAfter();
    void clearCamera();
    Routine respawn();
};

}  // namespace fintide
