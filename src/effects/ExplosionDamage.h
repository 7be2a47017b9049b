#pragma once

#include "platform/core/behaviour.h"

namespace fintide {

// The explosion templates (content registers them): the remote one pushes but never damages.
inline constexpr const char* kExplosionTemplate = "explosion";
inline constexpr const char* kRemoteExplosionTemplate = "explosion_remote";

// An explosion: before its first frame it damages every collider within the radius (full at
// the centre, none at the rim), pushes the bodies there away and up, bursts its particle
// emitter for half a second and removes its object after `explosionTimeout`.
class ExplosionDamage : public Behaviour {
public:
    float explosionRadius = 5.0f;  // world units; not positive: the blast reaches nothing
    float explosionPower = 10.0f;  // impulse at the centre
    float explosionDamage = 100.0f;
    float explosionTimeout = 2.0f;  // seconds from the push (after the burst) to removal
    bool isRemote = false;          // another player's copy: it pushes but does not damage

    // Lift of the push: the centre is taken this many units lower.
    static constexpr float kUpwardsModifier = 3.0f;
    static constexpr double kBurstSeconds = 0.5;

    void on_start() override;
    void operations(OperationTable& table) override;

    // The damage a collider receives when its bounds' nearest point lies `distance` away.
    float damage_at(float distance) const;

private:
    Routine explode();
};

// An explosion at `position` (a grenade, a mine): the remote form pushes but never damages,
// for other players' copies of a networked blast.
Object* spawn_explosion(Engine& engine, Vec3 position, bool remote = false);
// The same with its own strength: `damage` at the centre, none from `radius` metres on.
Object* spawn_explosion(Engine& engine, Vec3 position, bool remote, float damage, float radius);

}  // namespace fintide
