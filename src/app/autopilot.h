#pragma once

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
    Object* pick_target(Engine& engine, const Object& shark) const;
    double m_last_attack = -10.0;
    bool m_space_down = false;
};

}  // namespace fintide
