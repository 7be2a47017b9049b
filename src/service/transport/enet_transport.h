#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "service/transport/link.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;

namespace fintide::net {

class Server;

// ENet's library state; safe to call from several threads and many times.
bool enet_ready();

// Peer timeouts: a dropped client is noticed within timeout_max_ms, well within the
// 5 s player TTL the game asks rooms to keep.
struct EnetTimeouts {
    std::uint32_t ping_interval_ms = 500;
    std::uint32_t timeout_min_ms = 1000;
    std::uint32_t timeout_max_ms = 2500;
};

// The server's ENet host: channel 0 reliable ordered, channel 1 unreliable sequenced.
class EnetServerHost final : public ServerLink {
public:
    EnetServerHost() = default;
    ~EnetServerHost() override;
    // Binds `host` (e.g. "127.0.0.1" or "0.0.0.0") and `port` (0: any free one).
    bool open(const std::string& host, std::uint16_t port, std::size_t max_peers,
              std::size_t max_packet_bytes, EnetTimeouts timeouts = {});
    std::uint16_t port() const { return m_port; }
    // Services the socket for up to `wait_ms`, feeding `server` with `now_ms()` times.
    void service(Server& server, std::uint32_t wait_ms);
    void flush();

    void send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) override;
    void disconnect(PeerId peer) override;

    // Milliseconds since this host opened; the server's clock.
    std::int64_t now_ms() const;

private:
    ENetHost* m_host = nullptr;
    std::uint16_t m_port = 0;
    EnetTimeouts m_timeouts;
    std::unordered_map<PeerId, ENetPeer*> m_peers;
    PeerId m_next = 1;
    std::int64_t m_start_ns = 0;
};

// A client's ENet connection to host:port.
class EnetClientLink final : public ClientLink {
public:
    EnetClientLink(std::string host, std::uint16_t port, EnetTimeouts timeouts = {});
    ~EnetClientLink() override;
    void connect() override;
    void send(Channel channel, std::span<const std::uint8_t> bytes) override;
    void disconnect() override;
    bool poll(LinkEvent& out) override;
    bool retarget(const std::string& host, std::uint16_t port) override;
    std::int32_t transport_rtt_ms() const override;

private:
    std::string m_address;
    std::uint16_t m_port;
    EnetTimeouts m_timeouts;
    ENetHost* m_host = nullptr;
    ENetPeer* m_peer = nullptr;
};

// "HOST:PORT" → parts; false when malformed or the port is not 1-65535.
bool parse_host_port(const std::string& text, std::string& host, std::uint16_t& port);

}  // namespace fintide::net
