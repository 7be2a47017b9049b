#pragma once

namespace fintide {

class Engine;

// Traces what a player in an online beach sees of the hunt: where his own shark is and faces,
// and where the food he can still eat swims, a few times a second. The browser's page writes
// it, so that its tests can steer as a player does by eye; nothing in the game reads it.
class SightTrace {
public:
    // Call once a frame; does nothing while the trace is off or the player has no shark.
    void step(Engine& engine);

private:
    double m_next = 0.0;  // game time of the next line
};

}  // namespace fintide
