#pragma once

namespace fintide {

class Engine;

// The team-match maps "SP" (desert camp) and "SP2" (military base), the shooter avatar and
// its ragdoll, and the connect window's scene "connect". Call once, before any scene loads.
void register_shooter_maps(Engine& engine);

// Template names, as the maps and tests name them.
inline constexpr const char* kShooterPlayer = "shooter_player";
inline constexpr const char* kShooterRagdoll = "shooter_ragdoll";
inline constexpr const char* kShooterGrenade = "shooter_grenade";
// Weapon model names: the melee weapon and the gun.
inline constexpr const char* kShooterMelee = "machete";
inline constexpr const char* kShooterGun = "mp5";

}  // namespace fintide
