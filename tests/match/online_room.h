#pragma once

#include <memory>
#include <string>
#include <vector>

#include "content/content.h"
#include "lobby/WorkerMenu.h"
#include "match/RoomMultiplayerMenu.h"
#include "match/WhoKilledWho.h"
#include "platform/ads/ads.h"
#include "platform/audio/audio.h"
#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/network/online_network.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/memory_prefs.h"
#include "platform/render/blood_overlay.h"
#include "platform/render/quality.h"
#include "platform/render/renderer.h"
#include "service/server/directory.h"
#include "service/server/server.h"
#include "service/transport/memory_transport.h"

namespace fintide::test {

// One player's whole game (content, prefs in memory) on the in-memory network.
struct OnlineGame {
    OnlineGame(net::MemoryNetwork& net, const std::string& name, std::uint64_t seed)
        : engine(seed) {
        engine.add_service(std::make_unique<Input>());
        engine.add_service(std::make_unique<BloodOverlay>());
        engine.add_service(std::make_unique<PhysicsWorld>());
        prefs = &engine.add_service<Prefs>(std::make_unique<MemoryPrefs>());
        engine.add_service(std::make_unique<Application>(engine));
        engine.add_service(std::make_unique<QualitySettings>(engine));
        engine.add_service(std::make_unique<Ads>(engine));
        engine.add_service(std::make_unique<Audio>());
        engine.add_service(std::make_unique<Renderer>(engine));
        network = &OnlineNetwork::install(
            engine,
            [this, &net](const std::string&, std::uint16_t) {
                auto link = net.make_client();
                link_ptr = link.get();
                return link;
            },
            [&net] { return net.now(); });
        network->set_server_address("127.0.0.1:1");  // the factory ignores it
        network->automatic_scene_sync = true;
        network->set_nickname(name);
        register_content(engine);
        prefs->set_int("single", 0);
        engine.load_scene_now("menu");
        network->connect("0.9");
    }

    WorkerMenu* lobby() const {
        Object* menu = engine.find("menu");
        return menu ? menu->get<WorkerMenu>() : nullptr;
    }
    RoomMultiplayerMenu* room() const {
        Object* o = engine.find_with_tag("MP");
        return o ? o->get<RoomMultiplayerMenu>() : nullptr;
    }
    WhoKilledWho* feed() const {
        Object* o = engine.find_with_tag("MP");
        return o ? o->get<WhoKilledWho>() : nullptr;
    }
    std::vector<std::string> feed_lines() const {
        std::vector<std::string> out;
        if (WhoKilledWho* f = feed()) {
            for (const WhoKillWho& n : f->whoKillWho) {
                out.push_back(n.killer + "|" + n.middleText + "|" + n.killed);
            }
        }
        return out;
    }
    // An own int player property, or -1.
    int own_int(const std::string& key) const {
        const ValueTable& t = network->local_player_properties();
        auto it = t.find(key);
        return it != t.end() && it->second.type() == ValueType::int32 ? it->second.as_int() : -1;
    }
    // A player property of `name` as this client sees it, as text ("" when absent).
    std::string seen(const std::string& name, const std::string& key) const {
        for (const NetworkPlayer& p : network->players()) {
            if (p.name == name) {
                auto it = p.properties.find(key);
                return it == p.properties.end() ? "" : it->second.to_string();
            }
        }
        return "?";
    }
    // The local avatar's transfer, or null.
    template <class T>
    T* own_avatar() const {
        RoomMultiplayerMenu* r = room();
        return r && r->Player ? r->Player->get<T>() : nullptr;
    }

    Engine engine;
    Prefs* prefs = nullptr;
    OnlineNetwork* network = nullptr;
    net::ClientLink* link_ptr = nullptr;
};

// A server and players on one stepped clock.
struct OnlineRoom {
    explicit OnlineRoom(int players, std::int64_t latency_ms = 5)
        : net(net::MemoryNetwork::Options{latency_ms}) {
        net.attach(server);
        const char* names[] = {"Ann", "Bob", "Cid", "Dee", "Eve", "Fay"};
        for (int i = 0; i < players; ++i) {
            add(names[i]);
        }
        frames(10);
        for (auto& g : games) {
            g->prefs->set_int("level", 7);  // progress that must survive whatever happens online
        }
    }
    OnlineGame& add(const std::string& name) {
        games.push_back(std::make_unique<OnlineGame>(net, name, 11 + games.size()));
        return *games.back();
    }
    OnlineGame& operator[](std::size_t i) { return *games[i]; }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            net.advance(20);
            for (auto& g : games) {
                g->engine.step(0.02f);
            }
        }
    }
    void seconds(double s) { frames(static_cast<int>(s / 0.02 + 0.5)); }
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

    net::MemoryNetwork net;
    net::MemoryDirectory directory;
    net::Server server{net::ServerConfig{}, net.server_link(), directory};
    std::vector<std::unique_ptr<OnlineGame>> games;
};

}  // namespace fintide::test
