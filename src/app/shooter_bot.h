#pragma once

#include <string>
#include <vector>

#include "values/value.h"

namespace fintide {

class Engine;
class Input;
class Object;
class RoomMultiplayerMenu;

// Plays a team match as a player would, through the connect window's and the room's GUI
// controls by caption, the steering axes, the fire key and the grenade key: joins the first
// listed room (or makes one when none shows up for `patience` seconds, or at once as the
// host), takes the smaller side and changes sides when its own is two or more bigger, walks
// towards the nearest opponent, shoots once it faces him and throws a grenade when he is at
// a throw's length.
class ShooterBot {
public:
    // The scenes it plays: the connect window and the team-match maps.
    static bool plays(const std::string& scene);

    explicit ShooterBot(double patience = 3.0, bool host = false)
        : m_patience(patience), m_host(host) {}
    // Call between frames.
    void feed(Engine& engine);

    int shots() const { return m_shots; }
    int throws() const { return m_throws; }
    int side_changes() const { return m_side_changes; }

private:
    void in_window(Engine& engine);
    void in_map(Engine& engine);
    void fight(Engine& engine, Object& self);
    // Starts a change of sides when this bot is one that should even the teams out.
    void balance(Engine& engine, const RoomMultiplayerMenu& room);
    void tap(Input& input, const char* key);
    // Walking but not getting anywhere: go round the other way.
    void unstick(Engine& engine, const Object& self);

    double m_patience;
    bool m_host;
    double m_window_since = -1.0;
    double m_next_action = 0.0;
    double m_next_balance = 0.0;
    std::string m_change_to;            // the side to press in the pause window, or empty
    std::vector<const char*> m_tapped;  // keys pressed last frame, let go this one
    float m_flank = 1.0f;               // the side it walks round cover on: 1 or -1
    bool m_walking = false;
    Vec3 m_last_place{0.0f};
    double m_next_stuck_check = 0.0;
    int m_shots = 0;
    int m_throws = 0;
    int m_side_changes = 0;
};

}  // namespace fintide
