#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "service/client/client.h"
#include "service/server/directory.h"
#include "service/server/server.h"
#include "service/transport/memory_transport.h"

namespace fintide::net::testing {

// A client that writes every callback as one line, so tests compare what a player saw.
struct Peer : ClientListener {
    explicit Peer(std::unique_ptr<ClientLink> l, ClientSettings settings = {})
        : link(l.get()), client(std::move(l), std::move(settings)) {}
    ClientLink* link;  // owned by `client`
    Client client;
    std::vector<std::string> log;
    std::vector<RpcEvent> rpcs;
    std::vector<SpawnEvent> spawns;
    std::vector<StreamEvent> streams;

    void on_connected() override { log.push_back("connected"); }
    void on_connection_failed(ErrorCode c, const std::string& m) override {
        log.push_back(fmt::format("connection failed {} {}", static_cast<int>(c), m));
    }
    void on_disconnected(ErrorCode c, const std::string&) override {
        log.push_back(fmt::format("disconnected {}", static_cast<int>(c)));
    }
    void on_joined_lobby() override { log.push_back("joined lobby"); }
    void on_room_created() override { log.push_back("created"); }
    void on_joined_room() override { log.push_back("joined " + client.room()->name); }
    void on_create_room_failed(ErrorCode c, const std::string&) override {
        log.push_back(fmt::format("create failed {}", static_cast<int>(c)));
    }
    void on_join_room_failed(ErrorCode c, const std::string&) override {
        log.push_back(fmt::format("join failed {}", static_cast<int>(c)));
    }
    void on_join_random_failed(ErrorCode c, const std::string&) override {
        log.push_back(fmt::format("random failed {}", static_cast<int>(c)));
    }
    void on_operation_failed(Operation op, ErrorCode c, const std::string&) override {
        log.push_back(fmt::format("op {} failed {}", static_cast<int>(op), static_cast<int>(c)));
    }
    void on_left_room() override { log.push_back("left room"); }
    void on_player_entered(const ClientPlayer& p) override {
        log.push_back(fmt::format("entered {}", p.actor));
    }
    void on_player_left(const ClientPlayer& p, bool inactive) override {
        log.push_back(fmt::format("left {}{}", p.actor, inactive ? " inactive" : ""));
    }
    void on_master_switched(const ClientPlayer& p) override {
        log.push_back(fmt::format("master {}", p.actor));
    }
    void on_room_properties_changed(const ValueTable& t) override {
        log.push_back(fmt::format("room props {}", Value(t).to_string()));
    }
    void on_player_properties_changed(const ClientPlayer& p, const ValueTable& t) override {
        log.push_back(fmt::format("player {} props {}", p.actor, Value(t).to_string()));
    }
    void on_level_changed(const std::string& scene) override { log.push_back("level " + scene); }
    void on_rpc(const RpcEvent& e) override {
        rpcs.push_back(e);
        log.push_back(fmt::format("rpc {} from {}", e.method, e.sender));
    }
    void on_spawn(const SpawnEvent& e) override {
        spawns.push_back(e);
        log.push_back(fmt::format("spawn {} {}", e.template_name, e.view_id));
    }
    void on_destroy(std::int32_t id) override { log.push_back(fmt::format("destroy {}", id)); }
    void on_stream(const StreamEvent& e) override { streams.push_back(e); }

    bool saw(const std::string& line) const {
        return std::find(log.begin(), log.end(), line) != log.end();
    }
};

// Clients on the in-memory network, stepped with it 1 ms at a time: each services its link
// and hears its callbacks. Declare it after the servers, so the clients leave first.
struct Peers {
    explicit Peers(MemoryNetwork& n) : net(n) {}

    // A client that comes in on `port` from `address`, connected as `name` unless `connect`
    // is false.
    Peer& add(const std::string& name, const std::string& version = "0.9", bool connect = true,
              ClientSettings settings = {}, std::uint16_t port = 0, PeerAddress address = 0) {
        all.push_back(std::make_unique<Peer>(net.make_client(port, address), std::move(settings)));
        Peer& p = *all.back();
        if (connect) {
            p.client.connect(version, name);
            run(10);
        }
        return p;
    }

    void run(std::int64_t ms) {
        for (std::int64_t i = 0; i < ms; ++i) {
            net.advance(1);
            for (auto& p : all) {
                p->client.service(net.now());
                p->client.dispatch(*p);
            }
        }
    }

    MemoryNetwork& net;
    std::vector<std::unique_ptr<Peer>> all;
};

// One server and its clients on the in-memory network, stepped together 1 ms at a time.
struct TestBed {
    explicit TestBed(MemoryNetwork::Options options = {}, ServerConfig config = {},
                     bool batching = false)
        : net(options), server(with_seed(config, batching), net.server_link(), directory) {
        net.attach(server);
    }

    // Unless a test asks for batching, every message leaves at once, so a test waits one
    // latency for an answer, not a send tick.
    static ServerConfig with_seed(ServerConfig c, bool batching = false) {
        c.token_seed = 7;
        if (!batching) {
            c.send_rate = 0;
        }
        return c;
    }

    Peer& add(const std::string& name, const std::string& version = "0.9", bool connect = true,
              ClientSettings settings = {}) {
        return peers.add(name, version, connect, std::move(settings));
    }
    Peer& add_from(PeerAddress address, const std::string& name) {
        return peers.add(name, "0.9", true, {}, 0, address);
    }
    void run(std::int64_t ms) { peers.run(ms); }

    // A room named `name` created by `host` with the lobby's options.
    void create(Peer& host, const std::string& name, std::uint8_t max_players = 6,
                std::int32_t ttl_ms = 5000) {
        RoomOptions o;
        o.max_players = max_players;
        o.player_ttl_ms = ttl_ms;
        o.lobby_keys = {"MapName"};
        o.properties = {{"MapName", Value("Hra")}, {"RoundDuration", Value(300)}};
        host.client.create_room(name, o);
        run(10);
    }

    void join(Peer& p, const std::string& name) {
        p.client.join_room(name);
        run(10);
    }

    MemoryNetwork net;
    MemoryDirectory directory;
    Server server;
    Peers peers{net};
};

}  // namespace fintide::net::testing
