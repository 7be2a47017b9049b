#pragma once

#include <string>
#include <vector>

#include "avatars/DrawPlayerName.h"
#include "avatars/PlayerDamage.h"
#include "avatars/PlayerNetworkController.h"
#include "avatars/shooter_controls.h"
#include "content/shooter_maps.h"
#include "lobby/ConnectMenu.h"
#include "support/online_room.h"

namespace fintide::test {

// A game started on the connect window's scene, which names the player and goes online.
struct ShooterGame : MemoryGame {
    ShooterGame(net::MemoryNetwork& net, const std::string& name, std::uint64_t seed)
        : MemoryGame(net, seed) {
        prefs->set_int("single", 1);  // as after single-player play: the window must switch it
        prefs->set_string("PlayerName", name);
        engine.load_scene_now("connect");
    }

    ConnectMenu* connect() const {
        Object* o = engine.find("connect");
        return o ? o->get<ConnectMenu>() : nullptr;
    }
    // This device's copy of `owner`'s live avatar, or null.
    Object* avatar_of(const ShooterGame& owner) const {
        return owned_by(kShooterPlayer, owner.network->local_player());
    }
    PlayerDamage* damage_of(const ShooterGame& owner) const {
        Object* a = avatar_of(owner);
        return a ? a->get<PlayerDamage>() : nullptr;
    }
};

// Players who meet in a shooter map through the connect window.
struct ShooterRoom : MemoryRoom<ShooterGame> {
    explicit ShooterRoom(int players) : MemoryRoom(5) {
        for (int i = 0; i < players; ++i) {
            add(kPlayerNames[i], 21 + std::uint64_t(i));
        }
        frames(20);  // every window connects and reaches the lobby
    }
    // A player per team given, met in a room of `mode` and on their teams.
    ShooterRoom(const std::string& mode, const std::vector<const char*>& teams)
        : ShooterRoom(static_cast<int>(teams.size())) {
        meet(mode);
        join(teams);
    }
    // The first player creates a room through the connect window; the others join it there.
    void meet(const std::string& mode, int map = 0, const std::string& name = "FIGHT") {
        ConnectMenu* c = games[0]->connect();
        c->gameMode = mode;
        c->selectedMap = map;
        c->newRoomName = name;
        c->create_the_room();
        frames(10);
        for (std::size_t i = 1; i < games.size(); ++i) {
            games[i]->connect()->join_room(name);
        }
        seconds(1.6);  // the fade and the load
    }
    // Each player joins the team given (in "DM" every join is the free-for-all one).
    void join(const std::vector<const char*>& teams) {
        for (std::size_t i = 0; i < teams.size(); ++i) {
            games[i]->room()->JoinTeam(teams[i], teams[i]);
        }
        frames(15);
    }
    // Moves each owner's avatar (on its owner's device), facing +z, and lets the copies
    // glide there.
    void place(const std::vector<std::pair<std::size_t, Vec3>>& where) {
        for (const auto& [who, at] : where) {
            Object* a = games[who]->avatar_of(*games[who]);
            a->set_position(at);
            a->set_rotation(Quat(1, 0, 0, 0));
        }
        seconds(1.5);
    }
};

}  // namespace fintide::test
