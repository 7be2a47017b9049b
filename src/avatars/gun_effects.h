#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

namespace fintide {

// What a shot looks like, on the gun model of every copy of an avatar: a flash at the
// muzzle, a tracer along the line of fire and sparks (or a red puff on a body) where it
// stops. The owner's weapons call it as they fire; the other copies hear "syncMachineGun"
// through the weapon relay. Only a picture: it changes nothing and draws nothing headless.
class GunEffects : public Behaviour {
public:
    ObjectRef shooter;               // the avatar: its heading is the line of fire
    ObjectRef eye;                   // the line of fire starts here
    Vec3 muzzle{0.0f, 0.03f, 0.6f};  // in the gun model's space
    float range = 45.0f;             // metres

    void operations(OperationTable& table) override;
    void fired();
    void syncMachineGun(float errorAngle);
};

}  // namespace fintide
