#pragma once

#include <cstdint>

namespace fintide {

class Engine;
class Object;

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

    Object* pick_target(Engine& engine, const Object& shark) const;
    Phase m_phase = Phase::hunt;
    double m_phase_until = 0.0;
    double m_last_attack = -10.0;
    bool m_space_down = false;
};

}  // namespace fintide
