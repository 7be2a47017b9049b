#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "match/RoomMultiplayerMenu.h"
#include "match/WhoKilledWho.h"
#include "platform/core/engine.h"
#include "platform/network/online_network.h"
#include "platform/prefs/prefs.h"
#include "service/server/directory.h"
#include "service/server/server.h"
#include "service/transport/memory_transport.h"

namespace fintide::test {

// One player's whole game (content, prefs in memory, headless services) on the in-memory
// network, before any scene is loaded: the map-specific games pick the first scene.
struct MemoryGame {
    MemoryGame(net::MemoryNetwork& net, std::uint64_t seed);
    MemoryGame(const MemoryGame&) = delete;
    MemoryGame& operator=(const MemoryGame&) = delete;

    RoomMultiplayerMenu* room() const;
    WhoKilledWho* feed() const;
    // The kill feed as "killer|middle text|killed".
    std::vector<std::string> feed_lines() const;
    bool in_feed(const std::string& line) const;
    // An own int player property, or -1.
    int own_int(const std::string& key) const;
    // A player property of `name` as this client sees it, as text ("" when absent, "?" when
    // there is no such player).
    std::string seen(const std::string& name, const std::string& key) const;
    // A room property as text ("" when absent).
    std::string room_prop(const std::string& key) const;
    // Live objects of `template_name` on this device.
    int count_of(const char* template_name) const;
    // This device's live object of `template_name` that `owner` owns, or null.
    Object* owned_by(const char* template_name, PlayerRef owner) const;
    // The local avatar's `T`, or null.
    template <class T>
    T* own_avatar() const {
        RoomMultiplayerMenu* r = room();
        return r && r->Player ? r->Player->get<T>() : nullptr;
    }

    Engine engine;
    Prefs* prefs = nullptr;
    OnlineNetwork* network = nullptr;
    net::ClientLink* link_ptr = nullptr;  // the latest link the network opened; owned by it
    // The server port the next connection goes to; one nobody serves makes the service
    // unreachable (a connect there is never answered).
    std::uint16_t port = 0;
};

inline constexpr const char* kPlayerNames[] = {"Ann", "Bob", "Cid", "Dee", "Eve", "Fay"};

// A server and the games of `Game` (built from the network, a name and a seed) on one
// stepped clock.
template <class Game>
struct MemoryRoom {
    explicit MemoryRoom(std::int64_t latency_ms) : net(net::MemoryNetwork::Options{latency_ms}) {
        net.attach(server);
    }

    Game& add(const std::string& name, std::uint64_t seed) {
        games.push_back(std::make_unique<Game>(net, name, seed));
        return *games.back();
    }
    Game& operator[](std::size_t i) { return *games[i]; }
    // Frames of 20 ms, the network first.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            net.advance(20);
            for (auto& g : games) {
                g->engine.step(0.02f);
            }
        }
    }
    void seconds(double s) { frames(static_cast<int>(s / 0.02 + 0.5)); }

    net::MemoryNetwork net;
    net::MemoryDirectory directory;
    net::Server server{net::ServerConfig{}, net.server_link(), directory};
    // Last, so the games leave before the server goes.
    std::vector<std::unique_ptr<Game>> games;
};

}  // namespace fintide::test
