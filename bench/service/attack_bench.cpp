// Attacks on a real fintide-server over loopback while an honest player plays: each attack
// comes from its own address in 127.0.0.0/8, the player from 127.0.0.1. For every attack the
// player connects (hello to welcome) during it, then pings 50 times a second and streams 10
// times a second in a room of its own; the bench reports the connect time, the round trip's
// p99, the pings left unanswered, the server's CPU (% of one core) and peak memory, and the
// statistics counters the attack shows up in, then a verdict (connect < 1 s, p99 < 50 ms, the
// attack counted, memory under rss_bound_mib).
//
//   attack_bench [only=NAME[,NAME...]] [seconds=8] [port=P] [server_core=0]
//
// Attacks (each bounded in count and time):
//   half_open    4,095 ENet connects a second from one socket, never acknowledged
//   connections  4,095 full ENet connections from one address, no hello, reconnecting
//   garbage40k   8-byte junk datagrams, 40,000 a second
//   garbage59k   the same, 59,000 a second
//   garbage_max  the same, as fast as one sending thread can (at most 600,000 a second)
//   versions     32 connections cycling hello with a new game version each, up to 32,000
//                (the server's connect rate per address lifted, so they all arrive)
//   actors       a lobby client joining and leaving the player's room, 2,100 times
//   buffers      4 connections from one address, each making a room that keeps dropped slots
//                for 5 minutes and buffering calls of 16 KB there, 250 a second each (each of
//                its own kind, so none replaces another), then vanishing
//   oversized    one address sending messages of 20 to 60 KB, over the server's 16 KiB limit,
//                reconnecting after each notice
#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <random>
#include <thread>

#include "load_common.h"
#include "service/protocol/batch.h"
#include "service/protocol/limits.h"
#include "service/protocol/messages.h"

using namespace fintide::bench;
using namespace fintide::net;

namespace {

constexpr const char* honest_ip = "127.0.0.1";
constexpr const char* room_name = "honest";
// One shard's bound under every attack here: its idle size (ENet's 4,095 preallocated peers)
// plus the address table (at most 65,536 entries of about 64 B) plus at most 4,000 sessions.
constexpr double rss_bound_mib = 16.0;

// One ENet host from a chosen loopback address, speaking the protocol through its codec.
struct Wire {
    ENetHost* host = nullptr;
    ENetAddress server{};
    std::function<void(ENetPeer*)> on_connect = [](ENetPeer*) {};
    std::function<void(ENetPeer*)> on_disconnect = [](ENetPeer*) {};
    std::function<void(ENetPeer*, ServerMessage&)> on_message = [](ENetPeer*, ServerMessage&) {};

    Wire(const char* local_ip, int port, std::size_t peers) {
        ENetAddress local{};
        enet_address_set_host_ip(&local, local_ip);
        local.port = 0;
        host = enet_host_create(&local, peers, 2, 0, 0);
        enet_address_set_host_ip(&server, "127.0.0.1");
        server.port = static_cast<enet_uint16>(port);
    }
    ~Wire() {
        if (host) {
            enet_host_destroy(host);
        }
    }
    ENetPeer* connect() { return host ? enet_host_connect(host, &server, 2, 0) : nullptr; }
    static void send(ENetPeer* peer, const ClientMessage& m, bool reliable = true) {
        const auto bytes = encode(m);
        ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(),
                                           reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        if (enet_peer_send(peer, reliable ? 0 : 1, p) != 0) {
            enet_packet_destroy(p);
        }
    }
    void deliver(ENetPeer* peer, std::span<const std::uint8_t> bytes) {
        if (auto d = decode_server(bytes)) {
            on_message(peer, *d.message);
        }
    }
    void service(int wait_ms) {
        ENetEvent e;
        std::vector<std::span<const std::uint8_t>> parts;
        int got = enet_host_service(host, &e, static_cast<enet_uint32>(wait_ms));
        while (got > 0) {
            switch (e.type) {
                case ENET_EVENT_TYPE_CONNECT:
                    on_connect(e.peer);
                    break;
                case ENET_EVENT_TYPE_DISCONNECT:
                    on_disconnect(e.peer);
                    break;
                case ENET_EVENT_TYPE_RECEIVE: {
                    const std::span<const std::uint8_t> bytes(e.packet->data, e.packet->dataLength);
                    if (is_batch(bytes) && split_batch(bytes, parts)) {
                        for (auto part : parts) {
                            deliver(e.peer, part);
                        }
                    } else {
                        deliver(e.peer, bytes);
                    }
                    enet_packet_destroy(e.packet);
                    break;
                }
                case ENET_EVENT_TYPE_NONE:
                    break;
            }
            got = enet_host_check_events(host, &e);
        }
        enet_host_flush(host);
    }
};

Hello hello(const std::string& version, const std::string& name) {
    return Hello{protocol_magic, protocol_version, "fintide", version, name};
}

// --- the honest player ---

struct Honest {
    double connect_ms = -1;  // -1: never welcomed
    bool in_room = false;
    std::uint64_t pings = 0, pongs = 0;
    Histogram rtt;
};

void play_honest(int port, const std::atomic<bool>& stop, Honest& out, bool create_room) {
    Wire w(honest_ip, port, 1);
    const std::int64_t start = mono_ns();
    ENetPeer* peer = w.connect();
    bool welcomed = false;
    w.on_connect = [&](ENetPeer* p) { Wire::send(p, hello("1.0", "honest")); };
    w.on_message = [&](ENetPeer* p, ServerMessage& m) {
        if (std::holds_alternative<Welcome>(m) && !welcomed) {
            welcomed = true;
            out.connect_ms = static_cast<double>(mono_ns() - start) / 1e6;
            if (create_room) {
                RoomOptions o;
                o.max_players = 6;
                Wire::send(p, CreateRoom{room_name, o});
            } else {
                Wire::send(p, JoinRoom{room_name});
            }
        } else if (std::holds_alternative<JoinedRoom>(m)) {
            out.in_room = true;
        } else if (auto* pong = std::get_if<Pong>(&m)) {
            ++out.pongs;
            out.rtt.add(mono_ns() - pong->client_time_ms);
        }
    };
    std::int64_t next_ping = 0, next_stream = 0;
    std::uint32_t sequence = 0;
    while (!stop) {
        w.service(1);
        const std::int64_t now = mono_ns();
        if (!welcomed || !peer) {
            if (now - start > 5'000'000'000LL) {
                break;  // never got in: reported as such
            }
            continue;
        }
        if (now >= next_ping) {
            next_ping = now + 20'000'000;
            ++out.pings;
            Wire::send(peer, Ping{now});  // ns in the ms field: echoed as is
        }
        if (out.in_room && now >= next_stream) {
            next_stream = now + 100'000'000;
            Wire::send(peer, StreamWrite{1, ++sequence, {fintide::Value(1.5f)}}, false);
        }
    }
}

// --- attacks ---

struct Attack {
    std::string name;
    std::vector<std::string> server_args;  // beyond the defaults
    std::vector<std::string> counters;     // where it must show in --stats
    std::function<void(int port, const std::atomic<bool>& stop, std::int64_t until)> run;
    bool player_creates_room = true;
};

int raw_socket(const char* local_ip) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, local_ip, &a.sin_addr);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    int big = 4 << 20;
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    return fd;
}

sockaddr_in server_address(int port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    return to;
}

// ENet's connect command as a client's first datagram carries it.
struct [[gnu::packed]] ConnectDatagram {
    ENetProtocolHeader header;
    ENetProtocolConnect connect;
};

void half_open(int port, const std::atomic<bool>& stop, std::int64_t until) {
    const int fd = raw_socket("127.0.0.2");
    const sockaddr_in to = server_address(port);
    std::mt19937 random(42);
    while (!stop && mono_ms() < until) {
        const std::int64_t second = mono_ms() + 1000;
        for (int i = 0; i < 4095; ++i) {
            ConnectDatagram d{};
            d.header.peerID = htons(static_cast<enet_uint16>(
                int{ENET_PROTOCOL_MAXIMUM_PEER_ID} | int{ENET_PROTOCOL_HEADER_FLAG_SENT_TIME}));
            d.header.sentTime = htons(static_cast<enet_uint16>(mono_ms()));
            d.connect.header.command = static_cast<enet_uint8>(
                int{ENET_PROTOCOL_COMMAND_CONNECT} | int{ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE});
            d.connect.header.channelID = 0xFF;
            d.connect.header.reliableSequenceNumber = htons(1);
            d.connect.outgoingPeerID = htons(static_cast<enet_uint16>(i));
            d.connect.incomingSessionID = 0xFF;
            d.connect.outgoingSessionID = 0xFF;
            d.connect.mtu = htonl(1392);
            d.connect.windowSize = htonl(32768);
            d.connect.channelCount = htonl(2);
            d.connect.packetThrottleInterval = htonl(5000);
            d.connect.packetThrottleAcceleration = htonl(2);
            d.connect.packetThrottleDeceleration = htonl(2);
            d.connect.connectID = random();
            sendto(fd, &d, sizeof d, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        }
        sleep_ms(second - mono_ms());
    }
    close(fd);
}

void connections(int port, const std::atomic<bool>& stop, std::int64_t until) {
    Wire w("127.0.0.3", port, 4095);
    std::vector<ENetPeer*> down;
    w.on_disconnect = [&](ENetPeer* p) { down.push_back(p); };
    for (int i = 0; i < 4095; ++i) {
        w.connect();
    }
    std::int64_t next_retry = mono_ms() + 1000;
    while (!stop && mono_ms() < until) {
        w.service(1);
        if (mono_ms() >= next_retry) {
            next_retry += 1000;
            for (std::size_t i = 0; i < down.size(); ++i) {
                w.connect();  // a free slot of the host: one per refused connection
            }
            down.clear();
        }
    }
}

void garbage(int port, int per_second, const std::atomic<bool>& stop, std::int64_t until) {
    const int fd = raw_socket("127.0.0.4");
    const sockaddr_in to = server_address(port);
    constexpr int batch = 64;
    std::uint8_t junk[batch][8];
    std::mt19937 random(7);
    mmsghdr msgs[batch]{};
    iovec iov[batch]{};
    for (int i = 0; i < batch; ++i) {
        iov[i] = {junk[i], sizeof junk[i]};
        msgs[i].msg_hdr.msg_iov = &iov[i];
        msgs[i].msg_hdr.msg_iovlen = 1;
        msgs[i].msg_hdr.msg_name = const_cast<sockaddr_in*>(&to);
        msgs[i].msg_hdr.msg_namelen = sizeof to;
    }
    const std::int64_t start = mono_ns();
    std::int64_t sent = 0;
    const std::int64_t cap = 600'000LL * (until - mono_ms()) / 1000;
    while (!stop && mono_ms() < until && sent < cap) {
        for (auto& j : junk) {
            for (auto& b : j) {
                b = static_cast<std::uint8_t>(random());
            }
        }
        const int n = sendmmsg(fd, msgs, batch, 0);
        sent += n > 0 ? n : 0;
        if (per_second > 0) {
            const std::int64_t due = start + sent * 1'000'000'000LL / per_second;
            if (const std::int64_t ahead = due - mono_ns(); ahead > 0) {
                usleep(static_cast<useconds_t>(ahead / 1000));
            }
        }
    }
    close(fd);
}

void versions(int port, const std::atomic<bool>& stop, std::int64_t until) {
    Wire w("127.0.0.5", port, 32);
    int next = 0;
    int pending = 0;
    w.on_connect = [&](ENetPeer* p) { Wire::send(p, hello("v" + std::to_string(next++), "x")); };
    w.on_message = [&](ENetPeer* p, ServerMessage& m) {
        if (std::holds_alternative<Welcome>(m)) {
            enet_peer_disconnect(p, 0);
        }
    };
    w.on_disconnect = [&](ENetPeer*) { ++pending; };
    for (int i = 0; i < 32; ++i) {
        w.connect();
    }
    while (!stop && mono_ms() < until && next < 32'000) {
        w.service(1);
        for (; pending > 0; --pending) {
            w.connect();
        }
    }
}

void actors(int port, const std::atomic<bool>& stop, std::int64_t until) {
    sleep_ms(1500);  // the player's room exists by then
    Wire w("127.0.0.6", port, 1);
    ENetPeer* peer = w.connect();
    int joins = 0;
    bool welcomed = false;
    w.on_connect = [&](ENetPeer* p) { Wire::send(p, hello("1.0", "churn")); };
    w.on_message = [&](ENetPeer*, ServerMessage& m) {
        welcomed |= std::holds_alternative<Welcome>(m);
        joins += std::holds_alternative<JoinedRoom>(m) ? 1 : 0;
    };
    // A join and a leave 140 times a second, not waiting for the answers: 280 messages a
    // second, under the server's 300.
    std::int64_t next_cycle = 0;
    int sent = 0;
    while (!stop && mono_ms() < until && joins < 2100) {
        w.service(1);
        const std::int64_t now = mono_ns();
        if (welcomed && now >= next_cycle && sent < 2150) {
            next_cycle = now + 1'000'000'000LL / 140;
            Wire::send(peer, JoinRoom{room_name});
            Wire::send(peer, LeaveRoom{});
            ++sent;
        }
    }
}

void buffers(int port, const std::atomic<bool>& stop, std::int64_t until) {
    constexpr int connections = 4;
    Wire w("127.0.0.7", port, connections);
    std::vector<ENetPeer*> peers;
    std::vector<bool> in_room(connections, false);
    auto index = [&](ENetPeer* p) {
        return static_cast<std::size_t>(std::find(peers.begin(), peers.end(), p) - peers.begin());
    };
    w.on_connect = [&](ENetPeer* p) { Wire::send(p, hello("1.0", "hoarder")); };
    w.on_message = [&](ENetPeer* p, ServerMessage& m) {
        const std::size_t i = index(p);
        if (i >= peers.size()) {
            return;
        }
        if (std::holds_alternative<Welcome>(m)) {
            CreateRoom create{"hoard-" + std::to_string(i), {}};
            create.options.player_ttl_ms = 300'000;
            Wire::send(p, create);
        }
        in_room[i] = in_room[i] || std::holds_alternative<JoinedRoom>(m);
    };
    for (int i = 0; i < connections; ++i) {
        peers.push_back(w.connect());
    }
    const fintide::ValueArray payload(4, fintide::Value(std::string(4050, 'x')));
    int sent = 0;
    std::int64_t next = 0;
    while (!stop && mono_ms() < until && sent < connections * 4096) {
        w.service(1);
        const std::int64_t now = mono_ns();
        if (now < next) {
            continue;
        }
        next = now + 4'000'000;  // 250 calls a second per connection, under the server's 300
        for (std::size_t i = 0; i < peers.size(); ++i) {
            if (in_room[i]) {
                Wire::send(peers[i], RpcRequest{1, RpcTarget::others_buffered,
                                                "Hoard" + std::to_string(sent++), payload});
            }
        }
    }
    // The host goes without a word: the rooms wait out their slots' time-to-live.
}

void oversized(int port, const std::atomic<bool>& stop, std::int64_t until) {
    Wire w("127.0.0.8", port, 1);
    ENetPeer* peer = w.connect();
    bool reconnect = false;
    std::size_t size = 20'000;
    w.on_connect = [&](ENetPeer* p) { Wire::send(p, hello("1.0", "big")); };
    w.on_message = [&](ENetPeer* p, ServerMessage& m) {
        if (!std::holds_alternative<Welcome>(m)) {
            return;
        }
        // A property write's type byte, then bytes the server never reads: the size is enough.
        std::vector<std::uint8_t> bytes(size, 0);
        bytes[0] = static_cast<std::uint8_t>(MessageType::set_room_properties);
        ENetPacket* packet =
            enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
        if (enet_peer_send(p, 0, packet) != 0) {
            enet_packet_destroy(packet);
        }
        size = size >= 60'000 ? 20'000 : size + 10'000;
    };
    w.on_disconnect = [&](ENetPeer*) { reconnect = true; };
    while (!stop && mono_ms() < until) {
        w.service(1);
        if (reconnect) {
            reconnect = false;
            peer = w.connect();
        }
    }
    (void)peer;
}

// --- the server's figures ---

std::map<std::string, std::int64_t> last_stats(const std::string& log) {
    std::ifstream in(log);
    std::string line, last;
    while (std::getline(in, line)) {
        if (line.find("stats t=") != std::string::npos) {
            last = line;
        }
    }
    std::map<std::string, std::int64_t> out;
    std::istringstream words(last);
    for (std::string w; words >> w;) {
        const auto eq = w.find('=');
        if (eq != std::string::npos) {
            out[w.substr(0, eq)] = std::strtoll(w.c_str() + eq + 1, nullptr, 10);
        }
    }
    return out;
}

struct Outcome {
    Honest honest;
    Honest joiner;  // actors: a second player joining after the churn
    std::int64_t peak_rss_kib = 0, base_rss_kib = 0;
    double cpu_percent = 0;  // the server's, of one core, over the attack
    std::map<std::string, std::int64_t> stats;
    bool passed = false;
};

Outcome run(const Attack& attack, int port, std::int64_t seconds, int server_core) {
    Outcome out;
    const std::string log = temp_path("attack-" + attack.name + ".log");
    std::vector<std::string> command = server_args(server_binary(), port, {"--stats", "1"});
    command.insert(command.end(), attack.server_args.begin(), attack.server_args.end());
    const pid_t server = spawn(command, {server_core}, log);
    if (!wait_for_listening(server, log)) {
        std::exit(1);
    }
    out.base_rss_kib = rss_kib(server);
    std::atomic<bool> stop{false};
    const std::int64_t cpu_before = cpu_ms(server);
    const std::int64_t started = mono_ms();
    const std::int64_t until = started + seconds * 1000;
    std::thread attacker([&] { attack.run(port, stop, until); });
    sleep_ms(500);  // in full swing
    std::atomic<bool> honest_stop{false};
    std::thread honest(
        [&] { play_honest(port, honest_stop, out.honest, attack.player_creates_room); });
    while (mono_ms() < until) {
        out.peak_rss_kib = std::max(out.peak_rss_kib, rss_kib(server));
        sleep_ms(100);
    }
    stop = true;
    attacker.join();
    out.cpu_percent = 100.0 * static_cast<double>(cpu_ms(server) - cpu_before) /
                      static_cast<double>(std::max<std::int64_t>(1, mono_ms() - started));
    if (attack.name == "actors") {
        // The room must still take a newcomer after the churn.
        std::atomic<bool> joiner_stop{false};
        std::thread joiner([&] { play_honest(port, joiner_stop, out.joiner, false); });
        sleep_ms(1000);
        joiner_stop = true;
        joiner.join();
    }
    honest_stop = true;
    honest.join();
    sleep_ms(1200);  // one more statistics line
    out.peak_rss_kib = std::max(out.peak_rss_kib, rss_kib(server));
    kill(server, SIGTERM);
    wait_for(server);
    out.stats = last_stats(log);
    std::remove(log.c_str());

    const double p99 = out.honest.rtt.quantile_ms(0.99);
    std::int64_t shown = 0;
    std::string shown_text;
    for (const std::string& c : attack.counters) {
        shown += out.stats[c];
        shown_text += " " + c + "=" + std::to_string(out.stats[c]);
    }
    const bool connected = out.honest.connect_ms >= 0 && out.honest.connect_ms < 1000;
    const bool joiner_ok = attack.name != "actors" || out.joiner.in_room;
    const bool bounded = out.peak_rss_kib / 1024.0 < rss_bound_mib;
    out.passed = connected && out.honest.in_room && p99 < 50.0 && shown > 0 && joiner_ok && bounded;
    std::printf(
        "%-12s connect %7.1f ms  rtt p50 %6.2f p99 %6.2f ms  unanswered %4llu/%-5llu  cpu %5.1f %% "
        " "
        "rss %6.1f MiB (idle %5.1f)%s%s  %s\n",
        attack.name.c_str(), out.honest.connect_ms, out.honest.rtt.quantile_ms(0.5), p99,
        static_cast<unsigned long long>(out.honest.pings - out.honest.pongs),
        static_cast<unsigned long long>(out.honest.pings), out.cpu_percent,
        out.peak_rss_kib / 1024.0, out.base_rss_kib / 1024.0, shown_text.c_str(),
        attack.name == "actors" ? (out.joiner.in_room ? " newcomer joined" : " newcomer REFUSED")
                                : "",
        out.passed ? "PASS" : "FAIL");
    std::fflush(stdout);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const Args args(argc, argv);
    if (enet_initialize() != 0) {
        return 1;
    }
    const std::int64_t seconds = std::clamp<std::int64_t>(args.num("seconds", 8), 2, 60);
    const int port = static_cast<int>(args.num("port", free_udp_ports(1)));
    if (port == 0) {
        std::printf("attack_bench: no free UDP port on 127.0.0.1\n");
        return 1;
    }
    const std::vector<Attack> attacks = {
        {"half_open", {}, {"connects_refused", "half_open_expired"}, half_open},
        {"connections", {}, {"address_full", "connects_refused"}, connections},
        {"garbage40k",
         {},
         {"stray"},
         [](int p, const std::atomic<bool>& s, std::int64_t u) { garbage(p, 40'000, s, u); }},
        {"garbage59k",
         {},
         {"stray"},
         [](int p, const std::atomic<bool>& s, std::int64_t u) { garbage(p, 59'000, s, u); }},
        {"garbage_max",
         {},
         {"stray", "kernel_drops"},
         [](int p, const std::atomic<bool>& s, std::int64_t u) { garbage(p, 0, s, u); }},
        {"versions", {"--address-connects", "0"}, {"new_versions"}, versions},
        {"actors", {}, {"actors_reused"}, actors},
        {"buffers", {}, {"buffer_refusals"}, buffers},
        {"oversized", {}, {"oversized"}, oversized},
    };
    const std::string only = args.str("only");
    const int server_core = static_cast<int>(args.num("server_core", 0));
    if (server_core < 0 || server_core >= static_cast<int>(std::thread::hardware_concurrency())) {
        std::printf("attack_bench: server_core=%d is not a core of this machine\n", server_core);
        return 1;
    }
    std::printf("attack_bench: fintide-server on 127.0.0.1:%d (core %d), %lld s per attack\n", port,
                server_core, static_cast<long long>(seconds));
    int failed = 0;
    for (const Attack& a : attacks) {
        if (!only.empty() && ("," + only + ",").find("," + a.name + ",") == std::string::npos) {
            continue;
        }
        // Churning 2,100 joins at under 300 messages a second takes about 15 s.
        const std::int64_t s = a.name == "actors" ? std::max<std::int64_t>(seconds, 18) : seconds;
        failed += run(a, port, s, server_core).passed ? 0 : 1;
        sleep_ms(300);
    }
    std::printf("\n%s\n", failed == 0 ? "every attack: PASS" : "some attacks FAILED");
    return failed == 0 ? 0 : 1;
}
