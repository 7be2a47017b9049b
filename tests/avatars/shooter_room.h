#pragma once

#include <memory>
#include <string>
#include <vector>

#include "avatars/DrawPlayerName.h"
#include "avatars/PlayerDamage.h"
#include "avatars/PlayerNetworkController.h"
#include "avatars/shooter_controls.h"
#include "content/content.h"
#include "content/shooter_maps.h"
#include "lobby/ConnectMenu.h"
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

// One player's game on the in-memory network, started on the connect window's scene.
struct ShooterGame {
    ShooterGame(net::MemoryNetwork& net, const std::string& name, std::uint64_t seed)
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
            engine, [&net](const std::string&, std::uint16_t) { return net.make_client(); },
            [&net] { return net.now(); });
        network->set_server_address("127.0.0.1:1");  // the factory ignores it
        register_content(engine);
        prefs->set_int("single", 1);  // as after single-player play: the window must switch it
        prefs->set_string("PlayerName", name);
        engine.load_scene_now("connect");
    }

    ConnectMenu* connect() const {
        Object* o = engine.find("connect");
        return o ? o->get<ConnectMenu>() : nullptr;
    }
    RoomMultiplayerMenu* room() const {
        Object* o = engine.find_with_tag("MP");
        return o ? o->get<RoomMultiplayerMenu>() : nullptr;
    }
    std::vector<std::string> feed_lines() const {
        std::vector<std::string> out;
        Object* o = engine.find_with_tag("MP");
        if (WhoKilledWho* f = o ? o->get<WhoKilledWho>() : nullptr) {
            for (const WhoKillWho& n : f->whoKillWho) {
                out.push_back(n.killer + "|" + n.middleText + "|" + n.killed);
            }
        }
        return out;
    }
    // This device's copy of `owner`'s live avatar, or null.
    Object* avatar_of(const ShooterGame& owner) const {
        const PlayerRef who = owner.network->local_player();
        for (Object* o : engine.objects()) {
            const NetworkView* v = o->get<NetworkView>();
            if (o->template_name() == kShooterPlayer && v && v->owner == who &&
                !o->is_destroyed()) {
                return o;
            }
        }
        return nullptr;
    }
    PlayerDamage* damage_of(const ShooterGame& owner) const {
        Object* a = avatar_of(owner);
        return a ? a->get<PlayerDamage>() : nullptr;
    }
    int count_of(const char* template_name) const {
        int n = 0;
        for (Object* o : engine.objects()) {
            n += o->template_name() == template_name && !o->is_destroyed() ? 1 : 0;
        }
        return n;
    }
    // A player property as this client sees it, as text ("" when absent).
    std::string seen(const std::string& name, const std::string& key) const {
        for (const NetworkPlayer& p : network->players()) {
            if (p.name == name) {
                auto it = p.properties.find(key);
                return it == p.properties.end() ? "" : it->second.to_string();
            }
        }
        return "?";
    }
    std::string room_prop(const std::string& key) const {
        const ValueTable& t = network->room_properties();
        auto it = t.find(key);
        return it == t.end() ? "" : it->second.to_string();
    }

    Engine engine;
    Prefs* prefs = nullptr;
    OnlineNetwork* network = nullptr;
};

// A server and players on one stepped clock.
struct ShooterRoom {
    explicit ShooterRoom(int players) : net(net::MemoryNetwork::Options{5}) {
        net.attach(server);
        const char* names[] = {"Ann", "Bob", "Cid", "Dee"};
        for (int i = 0; i < players; ++i) {
            games.push_back(std::make_unique<ShooterGame>(net, names[i], 21 + std::uint64_t(i)));
        }
        frames(20);  // every window connects and reaches the lobby
    }
    ShooterGame& operator[](std::size_t i) { return *games[i]; }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            net.advance(20);
            for (auto& g : games) {
                g->engine.step(0.02f);
            }
        }
    }
    void seconds(double s) { frames(static_cast<int>(s / 0.02 + 0.5)); }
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

    net::MemoryNetwork net;
    net::MemoryDirectory directory;
    net::Server server{net::ServerConfig{}, net.server_link(), directory};
    std::vector<std::unique_ptr<ShooterGame>> games;
};

}  // namespace fintide::test
