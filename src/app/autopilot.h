#pragma once

#include <cstdint>

#include "values/value.h"

namespace fintide {

class Engine;
class Object;

// Hunting by sight as a player does, shared by the autopilot and the online bot.
// The nearest prey the player can still eat (tag "jidlo", collider active), measured across
// the sea floor; null when there is none.
Object* nearest_prey(Engine& engine, const Object& shark);

// A vector seen from above: without its height.
inline Vec3 flat(Vec3 v) {
    return {v.x, 0.0f, v.z};
}

// Steering toward a target as a player would, seen from above: turn toward it, slow in the turn.
struct Steering {
    float distance = 0.0f;  // across the floor, units
    float angle = 0.0f;     // from the heading to the target, degrees; positive: to the right
    float turn() const;     // the "Horizontal" axis
    float speed() const;    // the "Vertical" axis
};
Steering steer_toward(const Object& shark, Vec3 target);

// Plays the single-player hunt as a player would: it looks at the scene (where the shark
// and the visible prey are) and acts only through the player's inputs: the steering axes
// and the attack key. Call feed() between frames.
class Autopilot {
public:
    void feed(Engine& engine);

private:
    // After a lunge it swims on through the prey, then breaks off and turns back, since a
    // bite needs a fresh contact: tailing a big whale from inside it bites nothing.
    enum class Phase : std::uint8_t { hunt, follow_through, break_off };

    Phase m_phase = Phase::hunt;
    double m_phase_until = 0.0;
    double m_last_attack = -10.0;
    bool m_space_down = false;
};

}  // namespace fintide
