// Integration: the server's ENet host on loopback against raw datagrams, with wall-clock waits.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "service/client/client.h"
#include "service/protocol/limits.h"
#include "service/server/directory.h"
#include "service/server/server.h"
#include "service/transport/enet_host_group.h"
#include "service/transport/enet_transport.h"

using namespace fintide::net;

namespace {

// ENet's connect command as a client's first datagram carries it.
struct [[gnu::packed]] ConnectDatagram {
    // Packed, because the command has to follow the header directly, with no padding between them.
    ENetProtocolHeader header;
    ENetProtocolConnect connect;
};

// Fields wider than a byte go in network order. The id is copied as it is, since the tests need
// only that ids differ: ENet ignores a connect that repeats the address, port and id of one it
// already holds.
ConnectDatagram connect_datagram(enet_uint32 connect_id) {
    ConnectDatagram d{};
    // The highest peer id stands for "none assigned yet", and the flag says that the header
    // carries a sent time.
    d.header.peerID = htons(static_cast<enet_uint16>(int{ENET_PROTOCOL_MAXIMUM_PEER_ID} |
                                                     int{ENET_PROTOCOL_HEADER_FLAG_SENT_TIME}));
    d.connect.header.command = static_cast<enet_uint8>(int{ENET_PROTOCOL_COMMAND_CONNECT} |
                                                       int{ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE});
    d.connect.header.channelID = 0xFF;
    d.connect.header.reliableSequenceNumber = htons(1);
    d.connect.incomingSessionID = 0xFF;
    d.connect.outgoingSessionID = 0xFF;
    d.connect.mtu = htonl(1392);
    d.connect.windowSize = htonl(32768);
    d.connect.channelCount = htonl(2);
    d.connect.packetThrottleInterval = htonl(5000);
    d.connect.connectID = connect_id;
    return d;
}

// A socket on `local_ip` that never answers: it sends what a test hands it, to the host.
struct Stranger {
    // Each Stranger binds its own 127.0.0.x address with a port picked by the system, so the host
    // sees separate addresses although the traffic stays on loopback.
    int fd = -1;
    sockaddr_in to{};
    Stranger(const char* local_ip, std::uint16_t port) {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, local_ip, &a.sin_addr);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    }
    ~Stranger() { ::close(fd); }
    void send(const void* bytes, std::size_t size) const {
        ::sendto(fd, bytes, size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
};

// `count` ENet clients on loopback, each connecting to the host at `port`; gone with the set.
struct EnetClients {
    EnetClients(std::uint16_t port, int count) {
        ENetAddress server{};
        enet_address_set_host_ip(&server, "127.0.0.1");
        server.port = port;
        for (int i = 0; i < count; ++i) {
            hosts.push_back(enet_host_create(nullptr, 1, 2, 0, 0));
            peers.push_back(hosts.back() ? enet_host_connect(hosts.back(), &server, 2, 0)
                                         : nullptr);
        }
    }
    ~EnetClients() {
        for (ENetHost* c : hosts) {
            if (c) {
                enet_host_destroy(c);
            }
        }
    }
    bool connecting() const {
        return std::none_of(peers.begin(), peers.end(), [](ENetPeer* p) { return !p; });
    }
    std::vector<ENetHost*> hosts;
    std::vector<ENetPeer*> peers;
};

struct Host {
    static ServerConfig at_rate(ServerConfig c, std::uint32_t send_rate) {
        c.send_rate = send_rate;
        return c;
    }
    explicit Host(ServerConfig c, std::uint32_t send_rate = 0, EnetTimeouts timeouts = {})
        : config(at_rate(c, send_rate)) {
        opened = host.open("127.0.0.1", 0, config.host_limits(), timeouts);
    }
    void serve_for(int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            host.service(server, 1);
        }
    }
    ServerConfig config;
    EnetServerHost host;
    bool opened = false;
    MemoryDirectory directory;
    Server server{config, host, directory};
};

}  // namespace

TEST(EnetServerHostIntegration, AnUnfinishedHandshakeFreesItsSlotAndJunkIsDroppedAndCounted) {
    // Regression: ENet kept an unacknowledged connect's slot for about 28 s.
    ServerConfig config;
    config.half_open_timeout_ms = 300;
    Host h(config);
    ASSERT_TRUE(h.opened);
    Stranger s("127.0.0.2", h.host.port());
    const ConnectDatagram d = connect_datagram(77);
    s.send(&d, sizeof d);
    // From elsewhere: junk from the connect's own socket would pass as its peer's.
    Stranger junk_source("127.0.0.5", h.host.port());
    const std::uint8_t junk[][8] = {{0}, {0xFF, 0xFF, 1, 2, 3, 4, 5, 6}, {0x8F, 0xFF}};
    for (const auto& j : junk) {
        junk_source.send(j, sizeof j);
    }
    junk_source.send(junk[0], 1);
    h.serve_for(150);
    EXPECT_EQ(h.host.stats().half_open, 1u);
    EXPECT_EQ(h.host.stats().stray_datagrams, 4u);
    h.serve_for(450);
    EXPECT_EQ(h.host.stats().half_open, 0u);
    EXPECT_EQ(h.host.stats().half_open_expired, 1u);
    EXPECT_EQ(h.server.stats().connections, 0u);  // the server never heard of it
}

TEST(EnetServerHostIntegration, ConnectsFromOneAddressBeyondItsBudgetAreDroppedUnread) {
    ServerConfig config;
    config.max_connections_per_address = 2;  // the burst
    config.address_connects_per_second = 1;
    Host h(config);
    ASSERT_TRUE(h.opened);
    Stranger hostile("127.0.0.3", h.host.port());
    for (enet_uint32 id = 1; id <= 5; ++id) {
        const ConnectDatagram d = connect_datagram(id);
        hostile.send(&d, sizeof d);
    }
    Stranger other("127.0.0.4", h.host.port());
    const ConnectDatagram d = connect_datagram(9);
    other.send(&d, sizeof d);
    h.serve_for(150);
    EXPECT_EQ(h.host.stats().connects_refused, 3u);
    EXPECT_EQ(h.host.stats().half_open, 3u);  // two of the hostile address's, one of the other
}

TEST(EnetServerHostIntegration, AFullServerSaysSoItselfOverENet) {
    // Regression: ENet's slots equalled the session limit, so the connection past it was
    // never answered and "server full" never sent.
    ServerConfig config;
    config.max_sessions = 2;
    config.max_connections_per_address = 0;
    Host h(config);
    ASSERT_TRUE(h.opened);
    struct Listener : ClientListener {
        std::optional<ErrorCode> failed;
        bool connected = false;
        void on_connected() override { connected = true; }
        void on_connection_failed(ErrorCode code, const std::string&) override { failed = code; }
    };
    std::vector<std::unique_ptr<Client>> clients;
    std::vector<Listener> heard(3);
    for (int i = 0; i < 3; ++i) {
        clients.push_back(
            std::make_unique<Client>(std::make_unique<EnetClientLink>("127.0.0.1", h.host.port())));
        clients.back()->connect("1", "x");
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    std::int64_t now = 0;
    while (std::chrono::steady_clock::now() < until && !heard[2].failed) {
        h.host.service(h.server, 1);
        ++now;
        for (int i = 0; i < 3; ++i) {
            clients[i]->service(now);
            clients[i]->dispatch(heard[i]);
        }
    }
    EXPECT_TRUE(heard[0].connected);
    EXPECT_TRUE(heard[1].connected);
    EXPECT_EQ(heard[2].failed, ErrorCode::server_full);
    EXPECT_EQ(h.server.stats().server_full, 1u);
}

TEST(EnetServerHostIntegration, ABurstOfConnectsBeyondTheSpareSlotsGetsSlotsAll) {
    // ENet visits only the slots in use and a few spare; a burst must still find room.
    ServerConfig config;
    config.max_connections_per_address = 0;
    config.address_connects_per_second = 0;
    config.address_datagrams_per_second = 0;
    config.half_open_timeout_ms = 300;
    Host h(config);
    ASSERT_TRUE(h.opened);
    constexpr std::size_t burst = 3 * enet_spare_peers;
    std::vector<std::unique_ptr<Stranger>> strangers;
    for (std::size_t i = 0; i < burst; ++i) {
        strangers.push_back(std::make_unique<Stranger>("127.0.0.6", h.host.port()));
        const ConnectDatagram d = connect_datagram(static_cast<enet_uint32>(100 + i));
        strangers.back()->send(&d, sizeof d);
    }
    h.serve_for(150);
    EXPECT_EQ(h.host.stats().half_open, burst);
    h.serve_for(450);
    EXPECT_EQ(h.host.stats().half_open_expired, burst);
    // The freed slots are out of the range now; the next connect still gets one.
    const ConnectDatagram d = connect_datagram(7);
    strangers.back()->send(&d, sizeof d);
    h.serve_for(150);
    EXPECT_EQ(h.host.stats().half_open, 1u);
}

TEST(EnetServerHostIntegration, EachPassAnswersAndAcknowledgesPeersInEverySlotBlock) {
    // A pass has ENet visit only the blocks of peer slots it has something for; what it read
    // must still be answered and acknowledged in that pass, whichever block the peer is in.
    ServerConfig config;
    config.max_connections_per_address = 0;
    config.address_connects_per_second = 0;
    Host h(config, 20);
    ASSERT_TRUE(h.opened);
    constexpr int count = 40;  // three blocks of slots
    EnetClients set(h.host.port(), count);
    ASSERT_TRUE(set.connecting());
    const std::vector<ENetHost*>& clients = set.hosts;
    const std::vector<ENetPeer*>& peers = set.peers;
    std::vector<int> heard(count, 0);
    const auto poll_clients = [&] {
        for (int i = 0; i < count; ++i) {
            ENetEvent event;
            while (enet_host_service(clients[i], &event, 0) > 0) {
                if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                    ++heard[i];
                    enet_packet_destroy(event.packet);
                } else if (event.type == ENET_EVENT_TYPE_CONNECT) {
                    ++heard[i];
                }
            }
        }
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < until &&
           std::count(heard.begin(), heard.end(), 1) < count) {
        h.host.service(h.server, 1);
        poll_clients();
    }
    ASSERT_EQ(std::count(heard.begin(), heard.end(), 1), count);
    const auto send_all = [&](const ClientMessage& m) {
        const auto bytes = encode(m);
        for (int i = 0; i < count; ++i) {
            enet_peer_send(
                peers[i], 0,
                enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
            enet_host_flush(clients[i]);
        }
    };
    // A hello is answered at once; a new name is not answered, only acknowledged.
    send_all(Hello{protocol_magic, protocol_version, "app", "1", "shark"});
    h.host.service(h.server, 0);
    poll_clients();
    send_all(SetNickname{"fin"});
    h.host.service(h.server, 0);
    poll_clients();
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(heard[i], 2) << "client " << i;
        EXPECT_TRUE(enet_list_empty(&peers[i]->sentReliableCommands)) << "client " << i;
    }
}

TEST(EnetServerHostIntegration, AQuietHostDropsAPeerGoneSilentAndKeepsThoseThatAnswerItsPings) {
    // Quiet, the host visits its peers less often: a vanished client must still go within a
    // ping interval plus the timeout, and clients that only answer pings must stay, in
    // whichever slot block.
    EnetTimeouts timeouts;
    timeouts.ping_interval_ms = 200;
    timeouts.timeout_min_ms = 500;
    timeouts.timeout_max_ms = 500;
    ServerConfig config;
    config.max_connections_per_address = 0;
    config.address_connects_per_second = 0;
    Host h(config, 20, timeouts);
    ASSERT_TRUE(h.opened);
    constexpr int count = 40;  // three blocks of slots
    EnetClients set(h.host.port(), count);
    ASSERT_TRUE(set.connecting());
    const std::vector<ENetHost*>& clients = set.hosts;
    std::vector<bool> answering(count, true);
    const auto serve_until = [&](auto done, int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until && !done()) {
            h.host.service(h.server, 1);
            for (int i = 0; i < count; ++i) {
                ENetEvent event;
                while (answering[i] && enet_host_service(clients[i], &event, 0) > 0) {
                    if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                        enet_packet_destroy(event.packet);
                    }
                }
            }
        }
        return done();
    };
    const auto sessions = [&] { return h.server.stats().sessions; };
    ASSERT_TRUE(serve_until([&] { return sessions() == count; }, 3000));
    // One in the first block and one in the last stop answering.
    answering[3] = false;
    answering[count - 2] = false;
    const auto gone_at = std::chrono::steady_clock::now();
    ASSERT_TRUE(serve_until([&] { return sessions() == count - 2; }, 3000));
    // Silent for at most a ping interval (plus its tenth) and the timeout, looked for every
    // 250 ms; the rest of the bound is slack for a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - gone_at, std::chrono::milliseconds(2000));
    // Many ping intervals more, no message: every other client stays.
    serve_until([] { return false; }, 1500);
    EXPECT_EQ(sessions(), std::uint64_t{count - 2});
}

TEST(EnetHostGroupIntegration, AQuietHostKeepsItsPassesBesideOneThatNeverEmptiesItsSocket) {
    // One thread, two hosts: the quiet one's timers (here its half-open sweep) must run
    // although the other one has more waiting than a pass reads whenever the thread looks.
    ServerConfig config;
    config.half_open_timeout_ms = 300;
    config.address_datagrams_per_second = 0;
    Host busy(config);
    Host quiet(config);
    ASSERT_TRUE(busy.opened && quiet.opened);
    EnetHostGroup group;
    group.add(busy.host, busy.server);
    group.add(quiet.host, quiet.server);
    Stranger half_open("127.0.0.2", quiet.host.port());
    const ConnectDatagram d = connect_datagram(5);
    half_open.send(&d, sizeof d);
    Stranger flood("127.0.0.5", busy.host.port());
    const std::uint8_t byte = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
    for (int round = 0; round < 2000 && std::chrono::steady_clock::now() < until; ++round) {
        for (int i = 0; i < 1100; ++i) {  // a pass reads about 1,000
            flood.send(&byte, 1);
        }
        group.service(1);
    }
    EXPECT_EQ(quiet.host.stats().half_open_expired, 1u);
}

TEST(EnetPeerIntegration, OneLateAnswerCostsNoneOfALinksUnreliablePackets) {
    // Regression: after one slow round trip ENet's throttle dropped a share of a peer's
    // unreliable packets until a faster one came back, which at a client's ping interval took
    // seconds: 5 % of the clients' stream writes to a batching server under load.
    ASSERT_TRUE(enet_ready());
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    ENetHost* server = enet_host_create(&address, 1, 2, 0, 0);
    ENetHost* client = enet_host_create(nullptr, 1, 2, 0, 0);
    ASSERT_TRUE(server && client);
    ASSERT_EQ(enet_socket_get_address(server->socket, &address), 0);
    ENetPeer* peer = enet_host_connect(client, &address, 2, 0);
    ASSERT_NE(peer, nullptr);
    int unreliable_heard = 0;
    const auto serve = [&] {
        ENetEvent event;
        while (enet_host_service(server, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                unreliable_heard += event.channelID == 1 ? 1 : 0;
                enet_packet_destroy(event.packet);
            }
        }
    };
    const auto poll_client = [&] {
        ENetEvent event;
        while (enet_host_service(client, &event, 0) > 0) {
        }
    };
    for (int i = 0; i < 2000 && peer->state != ENET_PEER_STATE_CONNECTED; ++i) {
        serve();
        poll_client();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(peer->state, ENET_PEER_STATE_CONNECTED);
    configure_peer(peer, client_timeouts());
    // What ENet would have learnt over a 5 s epoch of 10 ms round trips.
    peer->lastRoundTripTime = 10;
    peer->lastRoundTripTimeVariance = 1;
    peer->packetThrottleEpoch = std::max<enet_uint32>(client->serviceTime, 1);
    const std::uint8_t one = 1;
    enet_peer_send(peer, 0, enet_packet_create(&one, 1, ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(client);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    serve();  // its acknowledgement, 300 ms late
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    poll_client();
    constexpr int writes = 64;
    for (int i = 0; i < writes; ++i) {
        enet_peer_send(peer, 1, enet_packet_create(&one, 1, 0));
        enet_host_flush(client);
        serve();
    }
    for (int i = 0; i < 200 && unreliable_heard < writes; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        serve();
    }
    EXPECT_EQ(unreliable_heard, writes);
    enet_host_destroy(client);
    enet_host_destroy(server);
}
