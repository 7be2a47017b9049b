#pragma once

#include <string>

namespace fintide {

class Engine;
class Object;

// Plays a team match as a player would, through the connect window's and the room's GUI
// controls by caption, the steering axes and the fire key: joins the first listed room (or
// makes one when none shows up for `patience` seconds), takes the smaller side, walks
// towards the nearest opponent and shoots once it faces him.
class ShooterBot {
public:
    // The scenes it plays: the connect window and the team-match maps.
    static bool plays(const std::string& scene);

    explicit ShooterBot(double patience = 3.0) : m_patience(patience) {}
    // Call between frames.
    void feed(Engine& engine);

    int shots() const { return m_shots; }

private:
    void in_window(Engine& engine);
    void in_map(Engine& engine);
    void fight(Engine& engine, Object& self);

    double m_patience;
    double m_window_since = -1.0;
    double m_next_action = 0.0;
    bool m_fire_down = false;
    int m_shots = 0;
};

}  // namespace fintide
