#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/score_trace.h"
#include "app/settings.h"

namespace fintide {

class Engine;
class Gui;
class Object;
class ShooterBot;
class PetBot;

// Plays the online mode as a player would, only through a player's inputs: the menu's
// buttons, the lobby's and the room's GUI controls by caption, the steering axes and the
// attack key. Call feed() between frames.
class Bot {
public:
    struct Options {
        // Rounds of the rooms this bot creates, seconds; 0 keeps the lobby's own length.
        int round_seconds = 0;
        // Seconds in the lobby before it creates a beach when join random finds none.
        double patience = 2.0;
        // Creates a beach after `patience` without waiting for join random to fail, as a
        // player who hosts friends; until then it joins a beach that has room.
        bool host = false;
        // The map of the beaches it creates (the lobby's level buttons); -1 the lobby's.
        int map = -1;
    };
    Bot() = default;
    explicit Bot(Options options) : m_options(options) {}

    void feed(Engine& engine);
    void set_map(int map) { m_options.map = map; }

    // What it has done so far, for logs and tests.
    int rooms_entered() const { return m_rooms_entered; }
    int lunges() const { return m_lunges; }

private:
    void in_menu(Engine& engine);
    // Notes when an error line of the lobby comes up, as a player sees it come.
    void watch_error_line(const Gui& gui, double now);
    // The lobby's error line shows `error` and came up after the press at `pressed`.
    bool answered(double pressed, const char* error) const;
    void in_room(Engine& engine);
    void hunt(Engine& engine, Object& shark);

    Options m_options;
    std::shared_ptr<ShooterBot> m_shooter;  // the team-match maps and their connect window
    std::shared_ptr<PetBot> m_pet;          // the playground
    double m_next_action = 0.0;
    double m_lobby_since = -1.0;
    double m_next_random = 0.0;    // game time of the next "join random" press
    double m_last_random = -10.0;  // game time of the last one
    double m_last_create = -10.0;  // game time of the last "create" press
    double m_last_attack = -10.0;
    int m_map_pressed = -1;      // the level button pressed since the lobby came up
    std::string m_error_line;    // the lobby's error line on the screen, or empty
    double m_error_since = 0.0;  // game time it came up
    bool m_space_down = false;
    bool m_in_map = false;
    int m_rooms_entered = 0;
    int m_lunges = 0;
    ScoreTrace m_score_trace;
};

// N bots in this process, each its own engine and connection, stepped beside the player's
// engine. They start once the player's game has brought up the embedded service, and meet
// in a beach there.
class BotCrowd {
public:
    BotCrowd(int count, Settings settings, std::uint64_t seed);
    ~BotCrowd();
    BotCrowd(const BotCrowd&) = delete;
    BotCrowd& operator=(const BotCrowd&) = delete;

    // One frame of every bot; starts them when `host`'s embedded service is up.
    void step(Engine& host, float dt);
    std::size_t running() const { return m_members.size(); }

private:
    struct Member;
    int m_count;
    Settings m_settings;
    std::uint64_t m_seed;
    std::vector<std::unique_ptr<Member>> m_members;
};

}  // namespace fintide
