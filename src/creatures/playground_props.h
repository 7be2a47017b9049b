#pragma once

#include <vector>

#include "platform/network/network_behaviour.h"

namespace fintide {

// The ball's reach: a trigger shell round the solid ball. The engine reports no solid
// contacts, so the shell hands a creature touching it the ball's collision, then has the ball
// rolled away from it.
//
// One ball for the whole room: the master client rolls it and streams its pose; every other
// copy glides towards the last pose heard. A pet's own machine asks the master for the kick
// (remote call "kick", one vector3: the wanted velocity), and the master checks who asks.
// Without a view or a room the ball rolls itself.
class PlaygroundBall : public NetworkBehaviour {
public:
    ObjectRef ball;           // the solid ball (tagged "Ball"); it is what gets rolled
    float kick = 6.0f;        // units per second given by a touch; no kick asks for more
    float friction = 1.5f;    // fraction of the speed lost per second
    float radius = 18.0f;     // the ball is kept within this distance of the playground's middle
    float reach = 5.0f;       // a remote kicker's pet must be this close to the ball (lag included)
    float smoothing = 10.0f;  // per second: copies glide to the master's pose

    void on_trigger_enter(Collider& other) override;
    void on_update() override;
    void on_serialize(NetworkStream& stream) override;
    void operations(OperationTable& table) override;

    // Remote call "kick", run on the master: the velocity a kicker wants, checked.
    void kick_ball(Value wanted);

    // Units per second; zero at rest, and on copies that do not roll it.
    Vec3 velocity() const { return m_velocity; }

private:
    bool rolls_here() const;
    bool in_reach(PlayerRef kicker) const;
    // Where the heard roll has got to by now, slowing as the master's does.
    Vec3 heard_position_now() const;

    Vec3 m_velocity{0.0f};
    // The master's last pose and velocity, heard by the other copies; a new master goes on
    // from them.
    Vec3 m_heard_position{0.0f};
    Vec3 m_heard_velocity{0.0f};
    double m_heard_at = 0.0;  // game time
    bool m_heard = false;
    bool m_rolled_here = false;  // this copy rolled the ball last frame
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
