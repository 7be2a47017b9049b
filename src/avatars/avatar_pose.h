#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

namespace fintide {

class PlayerNetworkController;
class Posture;
class ShooterGrenades;

// Tells the figure's rig what the avatar does, on every copy: aiming while a gun fires, a
// blade's blows while it strikes, a throw as a grenade leaves the hand. Reads the game's state and
// writes only the picture.
class AvatarPose : public Behaviour {
public:
    Ref<PlayerNetworkController> controller;
    Ref<ShooterGrenades> grenades;
    Ref<Posture> pose;

    void on_late_update() override;
};

}  // namespace fintide
