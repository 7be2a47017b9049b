#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "service/protocol/limits.h"
#include "service/transport/link.h"

namespace fintide::net {

// A whole network in one process for tests: servers (by port; one on port 0 unless a test
// adds more) and any number of clients, moved
// forward only by advance(), with a simulated clock. Packets take `latency_ms` each way;
// unreliable ones are lost with probability `loss` (seeded); reliable ones always arrive, in
// order. Nothing here reads a wall clock, so a many-player test is exact and repeatable.
class MemoryNetwork {
public:
    struct Options {
        std::int64_t latency_ms = 0;  // one way
        double loss = 0.0;            // unreliable packets only
        std::uint64_t seed = 1;
        // Bigger packets are dropped unannounced, either way, as the ENet host drops them.
        std::size_t max_packet_bytes = transport_packet_bytes;
    };

    MemoryNetwork() : MemoryNetwork(Options{}) {}
    explicit MemoryNetwork(Options options);
    ~MemoryNetwork();
    MemoryNetwork(const MemoryNetwork&) = delete;
    MemoryNetwork& operator=(const MemoryNetwork&) = delete;

    // The server listening on `port` (ticked on every advance) and the link it sends on.
    // Make the link first: the server is built on it.
    void attach(HostedServer& server, std::uint16_t port = 0) { endpoint(port).server = &server; }
    ServerLink& server_link(std::uint16_t port = 0) { return endpoint(port).link; }

    // A new client end towards `port`, from `address` (0: unknown, as the server sees it); it
    // connects when its connect() is called.
    std::unique_ptr<ClientLink> make_client(std::uint16_t port = 0, PeerAddress address = 0);

    // Moves the clock by `ms` in steps of 1 ms, delivering every packet that falls due.
    void advance(std::int64_t ms);
    std::int64_t now() const { return m_now; }

    // The client's connection vanishes without a word, as when a phone loses its network:
    // the server notices after `notice_ms` (a transport timeout), the client at once.
    void cut(ClientLink& client, std::int64_t notice_ms = 0);

    std::uint64_t packets_lost() const { return m_lost; }
    // Packets over max_packet_bytes, either way.
    std::uint64_t packets_too_big() const { return m_too_big; }
    // Data packets the server has sent, lost ones included.
    std::uint64_t packets_to_clients() const { return m_to_clients; }

private:
    class ServerEnd final : public ServerLink {
    public:
        explicit ServerEnd(MemoryNetwork& net) : m_net(net) {}
        void send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) override;
        void disconnect(PeerId peer) override;

    private:
        MemoryNetwork& m_net;
    };
    struct Endpoint {
        explicit Endpoint(MemoryNetwork& net) : link(net) {}
        ServerEnd link;
        HostedServer* server = nullptr;
    };
    Endpoint& endpoint(std::uint16_t port);
    class ClientEnd;

    enum class Kind : std::uint8_t { connect, data, disconnect };
    struct Packet {
        std::int64_t due = 0;
        std::uint64_t order = 0;
        bool to_server = true;
        std::uint16_t port = 0;  // the server's, when to_server
        PeerId peer = 0;
        Kind kind = Kind::data;
        Channel channel = Channel::reliable;
        std::vector<std::uint8_t> bytes;
    };

    void post(bool to_server, std::uint16_t port, PeerId peer, Kind kind, Channel channel,
              std::span<const std::uint8_t> bytes, std::int64_t delay);
    void deliver_due();
    PeerAddress address_of(PeerId peer) const;

    Options m_options;
    std::map<std::uint16_t, std::unique_ptr<Endpoint>> m_servers;
    std::map<PeerId, ClientEnd*> m_clients;
    std::map<PeerId, std::uint16_t> m_server_sees;  // open connections, to the server's port
    std::deque<Packet> m_in_flight;                 // kept sorted by (due, order)
    std::int64_t m_now = 0;
    std::uint64_t m_order = 0;
    PeerId m_next_peer = 1;
    std::mt19937_64 m_random;
    std::uint64_t m_lost = 0;
    std::uint64_t m_too_big = 0;
    std::uint64_t m_to_clients = 0;
};

}  // namespace fintide::net
