#pragma once

#include <vector>

#include "platform/network/network_behaviour.h"

namespace fintide {

// The ball's reach: a trigger shell round the solid ball. The engine reports no solid
// contacts, so the shell hands a creature touching it the ball's collision, then rolls the
// ball away from it.
class PlaygroundBall : public Behaviour {
public:
    ObjectRef ball;         // the solid ball (tagged "Ball"); it is what gets rolled
    float kick = 6.0f;      // units per second given by a touch
    float friction = 1.5f;  // fraction of the speed lost per second
    float radius = 18.0f;   // the ball is kept within this distance of the playground's middle

    void on_trigger_enter(Collider& other) override;
    void on_update() override;

private:
    Vec3 m_velocity{0.0f};
};

// Shows the ride on every copy of the pet: the board under it and a faster stick while on.
// Receives the riding messages the pet sends on every copy.
class PetSkateboard : public Behaviour {
public:
    ObjectRef board;                   // the board under the pet, shown while riding
    Ref<class VirtualJoystick> stick;  // owner's stick; null on copies that never drive
    float speed_factor = 3.0f;         // forward speed while riding, times the walking speed
    bool riding = false;

    void operations(OperationTable& table) override;
    void nasednoutNaSkate2();
    void sesednoutZeSkate2();
};

// The skateboard on the playground: the owner's pet that rolls onto it gets on.
class SkateboardProp : public Behaviour {
public:
    void on_trigger_enter(Collider& other) override;
};

// Switches off, on other players' copies of an avatar, what only its owner may run: its
// stick, camera and screen.
class OwnerOnlyParts : public NetworkBehaviour {
public:
    std::vector<ObjectRef> parts;
    void on_create() override;
};

}  // namespace fintide
