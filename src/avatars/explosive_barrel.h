#pragma once

#include <cstdint>

#include "platform/core/ref.h"
#include "platform/network/network_behaviour.h"

namespace fintide {

// A fuel tank of the shooter maps, on every client's copy of the scene (a scene view). A gun
// shot or a blast on some device sets it off there: it bursts on that device with damage, so
// every blow leaves that device as its player's own "DoDamage" — the kill is his, his team
// mates are spared as from his gun, and a tank that he sets off beside himself hurts him as
// his own grenade would. The other devices hear "BarrelBurst" and see a harmless burst. The
// tank stands again after `respawnDelay` seconds.
class ExplosiveBarrel : public NetworkBehaviour {
public:
    enum class State : std::uint8_t { standing, fused, down };

    float blastDamage = 1500.0f;  // at the centre; a blow takes a tenth of it in hit points
    float blastRadius = 6.0f;     // metres
    float chainDelay = 0.15f;     // seconds from being caught in a blast to bursting
    float respawnDelay = 30.0f;   // seconds
    ObjectRef body;               // the tank that is seen and shot at; off while it is down

    void operations(OperationTable& table) override;

    // A blast on this device reached the tank.
    void ApplyDamage(float damage);
    // A gun on this device hit the tank.
    void Shot();
    // Remote call from the device that set it off.
    void BarrelBurst();

    State state() const { return m_state; }

private:
    void burst(bool remote);
    Routine chain();
    Routine standUp();
    State m_state = State::standing;
};

}  // namespace fintide
