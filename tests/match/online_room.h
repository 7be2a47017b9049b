#pragma once

#include <string>

#include "lobby/WorkerMenu.h"
#include "support/online_room.h"

namespace fintide::test {

// A game that goes online from the main menu, as the shark game's lobby does.
struct OnlineGame : MemoryGame {
    OnlineGame(net::MemoryNetwork& net, const std::string& name, std::uint64_t seed)
        : MemoryGame(net, seed) {
        network->automatic_scene_sync = true;
        network->set_nickname(name);
        prefs->set_int("single", 0);
        engine.load_scene_now("menu");
        network->connect("0.9");
    }

    WorkerMenu* lobby() const {
        Object* menu = engine.find("menu");
        return menu ? menu->get<WorkerMenu>() : nullptr;
    }
};

// Players who meet through the lobby.
struct OnlineRoom : MemoryRoom<OnlineGame> {
    explicit OnlineRoom(int players, std::int64_t latency_ms = 5) : MemoryRoom(latency_ms) {
        for (int i = 0; i < players; ++i) {
            add(kPlayerNames[i]);
        }
        frames(10);
        for (auto& g : games) {
            g->prefs->set_int("level", 7);  // progress that must survive whatever happens online
        }
    }
    OnlineGame& add(const std::string& name) { return MemoryRoom::add(name, 11 + games.size()); }
    // The first player creates a room through its lobby; the others join it by name.
    void meet(int round_seconds, const std::string& room = "BEACH 1") {
        games[0]->lobby()->RoundDuration = round_seconds;
        games[0]->lobby()->roomName = room;
        games[0]->lobby()->create_room();
        frames(10);
        for (std::size_t i = 1; i < games.size(); ++i) {
            games[i]->lobby()->join(room);
        }
        frames(20);
    }
    // Everyone meets and swims as a shark of TEAM A.
    void meet_as_sharks(int round_seconds) {
        meet(round_seconds);
        for (auto& g : games) {
            g->room()->JoinTeam("TEAM A", "battle");
        }
        frames(10);
    }
};

}  // namespace fintide::test
