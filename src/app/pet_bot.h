#pragma once

#include <string>

namespace fintide {

class Engine;
class Object;

// Plays the pet on the playground as a player would, only through a player's inputs: the
// room's join button by caption, the steering axes and the pet's own screen buttons. It walks
// from one playground thing to the next (toys, slides, the roundabout, the trampoline, gnomes,
// the ball, food), hops on the skateboard now and then, and waits out the meals.
class PetBot {
public:
    static bool plays(const std::string& scene);

    // Call between frames.
    void feed(Engine& engine);

    int visits() const { return m_visits; }

private:
    void walk(Engine& engine, Object& pet);
    Object* pick(Engine& engine, Object& pet);

    double m_next_action = 0.0;
    double m_target_since = 0.0;
    std::string m_target;  // name of the thing it walks to
    int m_round = 0;       // which thing comes next
    int m_visits = 0;
};

}  // namespace fintide
