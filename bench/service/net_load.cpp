// Load program for the service benchmarks: many ENet clients on one host (one socket), each
// a player. Started by the benchmarks, one process per few hundred players, on 127.0.0.1.
//
//   net_load mode=fintide|bare|idle|join port=P rooms=N first=K start=MS from=MS until=MS
//            end=MS out=FILE [rate=10] [bytes=60] [clients=N] [create=0|1] [count=N]
//
// fintide: rooms of 6 players on fintide-server; each spawns a view and streams `bytes`-byte
//          writes `rate` times a second; the server forwards them to the other 5.
// bare:    the same load on bare_relay: a 4-byte room number, then raw `bytes`-byte datagrams.
// idle:    `clients` players that only say hello (create=1: each makes a room of its own),
//          spread over `ports` consecutive ports.
// join:    `count` times: one player creates a room, another joins it, both leave.
// Times are CLOCK_MONOTONIC milliseconds: streams run from `start`, the messages sent between
// `from` and `until` are counted, with their latencies, as they arrive until `end`, when the
// process ends whatever happened.
#include <enet/enet.h>

#include <cstring>
#include <memory>
#include <optional>

#include "load_common.h"
#include "service/protocol/batch.h"
#include "service/protocol/limits.h"
#include "service/protocol/messages.h"
#include "service/transport/enet_transport.h"

using namespace fintide;
using namespace fintide::net;
using namespace fintide::bench;

namespace {

constexpr int room_size = 6;

struct Player;

struct RoomState {
    std::string name;
    bool created = false;
    std::vector<Player*> waiting;  // welcomed joiners, waiting for the creator
};

struct Player {
    ENetPeer* peer = nullptr;
    RoomState* room = nullptr;
    int id = 0;     // in this process
    int index = 0;  // in its room; 0 creates it
    bool welcomed = false;
    bool in_room = false;
    std::optional<ClientMessage> resend;  // after a redirect's hello
    std::int32_t view = 0;
    std::uint32_t sequence = 0;
    std::int64_t next_send_ns = 0;
    std::int64_t asked_ns = 0;  // join bench: when the operation was sent
    std::uint16_t port = 0;     // where it connects; a redirect changes it
    int retries = 0;
};

struct Load {
    Args args;
    std::string mode;
    ENetHost* host = nullptr;
    ENetAddress address{};
    std::vector<std::unique_ptr<Player>> players;
    std::vector<std::unique_ptr<RoomState>> rooms;
    Report report;
    std::int64_t start_ns, from_ns, until_ns, end_ns;
    std::int64_t period_ns;
    int bytes;
    std::string pad;  // sized so that a stream write is `bytes` long
    std::vector<std::span<const std::uint8_t>> parts;

    explicit Load(Args a) : args(std::move(a)) {
        mode = args.str("mode", "fintide");
        start_ns = args.num("start") * 1'000'000;
        from_ns = args.num("from") * 1'000'000;
        until_ns = args.num("until") * 1'000'000;
        end_ns = args.num("end") * 1'000'000;
        period_ns = 1'000'000'000 / std::max<std::int64_t>(1, args.num("rate", 10));
        bytes = static_cast<int>(args.num("bytes", 60));
        const auto probe = encode(ClientMessage(
            StreamWrite{2'000'001, 1, {Value(std::int64_t{0}), Value(std::string())}}));
        pad.assign(static_cast<std::size_t>(std::max<int>(0, bytes - int(probe.size()))), 'x');
    }

    void send(Player& p, const ClientMessage& m, Channel channel = Channel::reliable) {
        const auto data = encode(m);
        ENetPacket* packet = enet_packet_create(
            data.data(), data.size(), channel == Channel::reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        if (enet_peer_send(p.peer, channel == Channel::reliable ? 0 : 1, packet) != 0) {
            enet_packet_destroy(packet);
        }
    }

    // As the game's client link; ping=0: its own ping interval.
    fintide::net::EnetTimeouts timeouts() const {
        fintide::net::EnetTimeouts t = fintide::net::client_timeouts();
        if (const std::int64_t ping = args.num("ping", 0); ping > 0) {
            t.ping_interval_ms = static_cast<enet_uint32>(ping);
        }
        return t;
    }

    ENetPeer* connect(Player& p, std::uint16_t port) {
        ENetAddress a = address;
        a.port = port;
        p.port = port;
        ENetPeer* peer = enet_host_connect(host, &a, 2, 0);
        if (peer) {
            peer->data = &p;
            const fintide::net::EnetTimeouts t = timeouts();
            enet_peer_timeout(peer, 0, t.timeout_min_ms, t.timeout_max_ms);
            enet_peer_ping_interval(peer, t.ping_interval_ms);
        }
        return peer;
    }

    bool setup(std::size_t count) {
        if (enet_initialize() != 0) {
            return false;
        }
        host = enet_host_create(nullptr, count, 2, 0, 0);
        if (!host) {
            return false;
        }
        enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, 4 << 20);
        enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, 4 << 20);
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = static_cast<std::uint16_t>(args.num("port", 5055));
        for (std::size_t i = 0; i < count; ++i) {
            players.push_back(std::make_unique<Player>());
            players.back()->id = static_cast<int>(i);
        }
        return true;
    }

    void connect_all() {
        for (std::size_t i = 0; i < players.size(); ++i) {
            // ports=N: spread over N shards' ports, as players idle in the lobby must be.
            const auto spread =
                static_cast<std::uint16_t>(i % std::max<std::int64_t>(1, args.num("ports", 1)));
            players[i]->peer =
                connect(*players[i], static_cast<std::uint16_t>(address.port + spread));
            // Connecting thousands at once floods the server's handshake: pace it a little.
            if (i % 50 == 49) {
                pump(10);
            }
        }
    }

    void pump(std::uint32_t wait_ms) {
        ENetEvent event;
        int got = enet_host_service(host, &event, wait_ms);
        while (got > 0) {
            handle(event);
            got = enet_host_check_events(host, &event);
        }
    }

    void handle(ENetEvent& event) {
        Player* p = static_cast<Player*>(event.peer->data);
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                if (p) {
                    on_connected(*p);
                }
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                if (p) {
                    on_packet(*p, event.channelID,
                              std::span<const std::uint8_t>(event.packet->data,
                                                            event.packet->dataLength));
                }
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                if (p && p->peer == event.peer) {
                    ++report.counters["disconnected"];
                    p->peer = nullptr;
                    // A connect lost in the start-up rush is tried again; a player that was
                    // in, is not (its room went on without it).
                    if (!p->welcomed && !(mode == "bare" && p->in_room) && p->retries++ < 5) {
                        ++report.counters["retried"];
                        p->peer = connect(*p, p->port);
                    }
                }
                break;
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    }

    void on_connected(Player& p) {
        ++report.counters["connected"];
        fintide::net::configure_peer(p.peer, timeouts());
        if (mode == "bare") {
            const auto room = static_cast<std::uint32_t>(std::stoll(p.room->name.substr(1)));
            ENetPacket* packet = enet_packet_create(&room, 4, ENET_PACKET_FLAG_RELIABLE);
            enet_peer_send(p.peer, 0, packet);
            p.in_room = true;
            return;
        }
        send(p, Hello{protocol_magic, protocol_version, "fintide", "bench", "p"});
    }

    void on_packet(Player& p, std::uint8_t channel, std::span<const std::uint8_t> data) {
        if (mode == "bare") {
            if (channel == 1 && data.size() >= 8) {
                std::int64_t sent = 0;
                std::memcpy(&sent, data.data(), 8);
                received(sent);
            }
            return;
        }
        if (is_batch(data)) {
            if (split_batch(data, parts)) {
                const auto copy = parts;  // on_message may send, not receive; still, be safe
                for (auto part : copy) {
                    on_message(p, part);
                }
            }
            return;
        }
        on_message(p, data);
    }

    // Counted by when it was sent, as `sent` is: a message sent in the window counts however
    // late it comes before the end, and one sent before the window does not, so the share
    // delivered neither gains nor loses by where the window's edges fall.
    void received(std::int64_t sent_ns) {
        if (sent_ns >= from_ns && sent_ns < until_ns) {
            report.latency.add(mono_ns() - sent_ns);
            ++report.counters["received"];
        }
    }

    void on_message(Player& p, std::span<const std::uint8_t> bytes_in) {
        auto decoded = decode_server(bytes_in);
        if (!decoded) {
            ++report.counters["malformed"];
            return;
        }
        ServerMessage& m = *decoded.message;
        if (auto* stream = std::get_if<StreamEvent>(&m)) {
            if (!stream->values.empty() && stream->values[0].type() == ValueType::int64) {
                received(stream->values[0].as_int64());
            }
        } else if (std::get_if<Welcome>(&m)) {
            p.welcomed = true;
            ++report.counters["welcomed"];
            if (p.resend) {
                send(p, *p.resend);
                p.resend.reset();
            } else {
                on_welcome(p);
            }
        } else if (auto* joined = std::get_if<JoinedRoom>(&m)) {
            on_joined(p, *joined);
        } else if (auto* redirect = std::get_if<Redirect>(&m)) {
            ++report.counters["redirects"];
            if (redirect->operation == Operation::create_room) {
                RoomOptions o;
                o.max_players = room_size;
                p.resend = CreateRoom{redirect->room, o};
            } else {
                p.resend = JoinRoom{redirect->room};
            }
            ENetPeer* old = p.peer;
            old->data = nullptr;
            enet_peer_disconnect_now(old, 0);
            p.peer = connect(p, redirect->port);
        } else if (auto* failed = std::get_if<OperationFailed>(&m)) {
            ++report.counters["failed"];
            (void)failed;
        } else if (std::get_if<LeftRoom>(&m)) {
            on_left(p);
        }
    }

    // --- scenario steps ---

    void on_welcome(Player& p) {
        if (mode == "idle") {
            if (args.num("create") != 0) {
                RoomOptions o;
                o.max_players = room_size;
                send(p, CreateRoom{fmt_name("i", &p), o});
            }
            return;
        }
        if (mode == "join") {
            return;  // driven by run_join
        }
        if (p.index == 0) {
            RoomOptions o;
            o.max_players = room_size;
            send(p, CreateRoom{p.room->name, o});
        } else if (p.room->created) {
            send(p, JoinRoom{p.room->name});
        } else {
            p.room->waiting.push_back(&p);
        }
    }

    void on_joined(Player& p, const JoinedRoom& joined) {
        ++report.counters["joined"];
        p.in_room = true;
        if (mode == "join") {
            report.samples_ms.push_back(static_cast<double>(mono_ns() - p.asked_ns) / 1e6);
            return;
        }
        if (mode != "fintide") {
            return;
        }
        p.view = joined.actor * view_id_base + 1;
        send(p, SpawnRequest{p.view, "shark", Vec3(0), Quat(1, 0, 0, 0), 0});
        if (p.index == 0) {
            p.room->created = true;
            for (Player* w : p.room->waiting) {
                send(*w, JoinRoom{p.room->name});
            }
            p.room->waiting.clear();
        }
    }

    void on_left(Player& p) { p.in_room = false; }

    std::string fmt_name(const char* prefix, const Player* p) const {
        return std::string(prefix) + std::to_string(args.num("first") + p->id);
    }

    void stream(Player& p, std::int64_t now) {
        if (mode == "bare") {
            std::vector<std::uint8_t> data(static_cast<std::size_t>(std::max(bytes, 12)), 'x');
            std::memcpy(data.data(), &now, 8);
            ENetPacket* packet = enet_packet_create(data.data(), data.size(), 0);
            if (enet_peer_send(p.peer, 1, packet) != 0) {
                enet_packet_destroy(packet);
            }
        } else {
            send(p, StreamWrite{p.view, ++p.sequence, {Value(now), Value(pad)}},
                 Channel::unreliable);
        }
        if (now >= from_ns && now < until_ns) {
            ++report.counters["sent"];
        }
    }

    // --- modes ---

    void run_rooms() {
        const std::int64_t count = args.num("rooms", 1);
        for (std::int64_t r = 0; r < count; ++r) {
            auto room = std::make_unique<RoomState>();
            room->name = "r" + std::to_string(args.num("first") + r);
            rooms.push_back(std::move(room));
        }
        if (!setup(static_cast<std::size_t>(count * room_size))) {
            return;
        }
        for (std::size_t i = 0; i < players.size(); ++i) {
            players[i]->room = rooms[i / room_size].get();
            players[i]->index = static_cast<int>(i % room_size);
            // Spread over the period so the load is even, as real players' clocks are.
            players[i]->next_send_ns = start_ns + static_cast<std::int64_t>(i) * period_ns /
                                                      static_cast<std::int64_t>(players.size());
        }
        connect_all();
        while (mono_ns() < end_ns) {
            pump(1);
            const std::int64_t now = mono_ns();
            if (now < start_ns) {
                continue;
            }
            for (auto& p : players) {
                if (p->in_room && p->peer && (mode == "bare" || p->view != 0) &&
                    now >= p->next_send_ns) {
                    stream(*p, now);
                    p->next_send_ns += period_ns;
                    if (p->next_send_ns < now) {
                        p->next_send_ns = now + period_ns;  // behind: do not burst
                    }
                }
            }
            enet_host_flush(host);
        }
        std::int64_t in_room = 0;
        for (auto& p : players) {
            in_room += p->in_room ? 1 : 0;
        }
        report.counters["in_room"] = in_room;
    }

    void run_idle() {
        if (!setup(static_cast<std::size_t>(args.num("clients", 100)))) {
            return;
        }
        connect_all();
        while (mono_ns() < end_ns) {
            pump(5);
        }
        std::int64_t alive = 0;
        for (auto& p : players) {
            alive += (p->peer && p->welcomed) ? 1 : 0;
        }
        report.counters["alive"] = alive;
    }

    // Sequential create then join, each waited for: the latency a player sees.
    void run_join() {
        if (!setup(2)) {
            return;
        }
        connect_all();
        Player& a = *players[0];
        Player& b = *players[1];
        auto wait_until = [&](auto done) {
            while (!done() && mono_ns() < end_ns) {
                pump(1);
            }
            return done();
        };
        if (!wait_until([&] { return a.welcomed && b.welcomed; })) {
            return;
        }
        RoomOptions o;
        o.max_players = room_size;
        const std::int64_t count = args.num("count", 100);
        for (std::int64_t i = 0; i < count && mono_ns() < end_ns; ++i) {
            const std::string name = "j" + std::to_string(args.num("first") + i);
            a.asked_ns = mono_ns();
            send(a, CreateRoom{name, o});
            enet_host_flush(host);
            if (!wait_until([&] { return a.in_room; })) {
                break;
            }
            b.asked_ns = mono_ns();
            send(b, JoinRoom{name});
            enet_host_flush(host);
            if (!wait_until([&] { return b.in_room; })) {
                break;
            }
            send(a, LeaveRoom{});
            send(b, LeaveRoom{});
            enet_host_flush(host);
            if (!wait_until([&] { return !a.in_room && !b.in_room; })) {
                break;
            }
            // Within the server's 300 messages a second per client, as a player would be.
            const std::int64_t pause_until = mono_ns() + 10'000'000;
            wait_until([&] { return mono_ns() >= pause_until; });
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    Load load{Args(argc, argv)};
    if (load.mode == "idle") {
        load.run_idle();
    } else if (load.mode == "join") {
        load.run_join();
    } else {
        load.run_rooms();
    }
    load.report.write(load.args.str("out", "/dev/stdout"));
    if (load.host) {
        enet_host_destroy(load.host);
    }
    return 0;
}
