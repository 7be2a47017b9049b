#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "service/protocol/messages.h"

namespace fintide::net {

// A connection as the server's transport numbers it; never reused while the server runs.
using PeerId = std::uint32_t;
// Where a connection comes from, as a key (an IPv4 address in the low 32 bits); 0: unknown,
// never limited per address.
using PeerAddress = std::uint64_t;
// Connections over WebSocket have this bit set in their id, so one server can take peers of
// both transports and send each through its own.
inline constexpr PeerId web_peer_bit = 0x8000'0000u;
inline constexpr bool is_web_peer(PeerId peer) {
    return (peer & web_peer_bit) != 0;
}

// What the server sends through. Implemented by the ENet host and the in-memory network.
class ServerLink {
public:
    virtual ~ServerLink() = default;
    virtual void send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) = 0;
    // The same bytes to each of `peers`: a transport may share one packet between them.
    virtual void send_many(std::span<const PeerId> peers, Channel channel,
                           std::span<const std::uint8_t> bytes) {
        for (PeerId peer : peers) {
            send(peer, channel, bytes);
        }
    }
    // Delivers what is already queued for the peer, then closes the connection. The server
    // gets no peer_disconnected for a peer it closed itself.
    virtual void disconnect(PeerId peer) = 0;
    // Which of `phases` phases of the send tick the peer's batches should leave in; the same
    // for the whole connection. A transport that sends neighbouring peers cheaper together
    // (ENet: its peer slots) groups them.
    virtual std::uint32_t send_phase(PeerId peer, std::uint32_t phases) const {
        return peer % phases;
    }
};

// What a server's host hands on: its connections' events, with the server's time, and the
// two questions a host asks to pace its passes. Implemented by the server; a transport knows
// nothing more of it.
class HostedServer {
public:
    virtual ~HostedServer() = default;
    // `address`: where the connection comes from (0: unknown, not limited per address).
    virtual void peer_connected(PeerId peer, std::int64_t now_ms, PeerAddress address = 0) = 0;
    virtual void peer_received(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes,
                               std::int64_t now_ms) = 0;
    virtual void peer_disconnected(PeerId peer, std::int64_t now_ms) = 0;
    // Call at least every few milliseconds: the server's timers and send ticks run here.
    virtual void tick(std::int64_t now_ms) = 0;
    // True when each message leaves at once, in its own packet (no send ticks to wait for).
    virtual bool sends_at_once() const = 0;
    // When sending in ticks: the time of the next send step, when what is queued for some
    // peers leaves.
    virtual std::int64_t next_send_ms() const = 0;
    // Packets sent since start: a host that sees it move has something to flush.
    virtual std::uint64_t packets_sent() const = 0;
};

// What a server's host screens with before the server sees anything; the server's config
// gives them (ServerConfig::host_limits).
struct HostLimits {
    std::size_t max_sessions = 0;
    std::size_t max_connections_per_address = 0;     // 0: no limit
    std::int64_t half_open_timeout_ms = 0;           // a handshake not finished by then is dropped
    std::uint32_t address_datagrams_per_second = 0;  // 0: no limit
    std::uint32_t address_connects_per_second = 0;   // 0: no limit
};

// What a transport dropped before the server saw it, and its connections' state. Counters
// since start unless marked "now".
struct TransportStats {
    std::uint64_t datagrams_in = 0;
    std::uint64_t stray_datagrams = 0;    // not a connect and not for a connection here
    std::uint64_t flood_dropped = 0;      // over its address's datagrams per second
    std::uint64_t connects_refused = 0;   // over its address's connects per second
    std::uint64_t half_open_expired = 0;  // connects whose handshake did not finish in time
    std::uint64_t kernel_drops = 0;       // the socket's receive buffer overflowed
    std::uint64_t half_open = 0;          // now
    std::uint64_t addresses = 0;          // now: addresses metered

    TransportStats& operator+=(const TransportStats& other);
};

// The WebSocket and HTTP side of a server's port. Counters since start unless marked "now".
struct WebTransportStats {
    std::uint64_t connections = 0;         // WebSocket clients handed to the server
    std::uint64_t open = 0;                // now: of those
    std::uint64_t http_requests = 0;       // files asked for
    std::uint64_t http_refused = 0;        // of those: not found, not allowed or malformed
    std::uint64_t connects_refused = 0;    // over their address's connects per second, or no slot
    std::uint64_t half_open_expired = 0;   // requests or upgrades not finished in time
    std::uint64_t flood_closed = 0;        // over their address's messages per second: closed
    std::uint64_t oversized = 0;           // messages over the transport's limit: closed
    std::uint64_t slow_closed = 0;         // send queue over its bound: closed
    std::uint64_t unreliable_dropped = 0;  // unreliable sends dropped while the queue was long

    WebTransportStats& operator+=(const WebTransportStats& other);
};

struct LinkEvent {
    enum class Kind : std::uint8_t { connected, received, disconnected };
    Kind kind = Kind::received;
    Channel channel = Channel::reliable;
    std::vector<std::uint8_t> data;
};

// The client's side of one connection.
class ClientLink {
public:
    virtual ~ClientLink() = default;
    // Starts connecting; a `connected` or `disconnected` event follows.
    virtual void connect() = 0;
    virtual void send(Channel channel, std::span<const std::uint8_t> bytes) = 0;
    virtual void disconnect() = 0;
    // Moves the next event into `out`; false when there is none. Also services the socket.
    virtual bool poll(LinkEvent& out) = 0;
    // Drops the current connection, if any, without waiting for its goodbye, and points the
    // link at `host` (empty: the same host) and `port`; connect() then connects there. Events
    // of the old connection are not reported. False when this link cannot go elsewhere.
    virtual bool retarget(const std::string& /*host*/, std::uint16_t /*port*/) { return false; }
    // Round-trip time measured by the transport, in ms; -1 when it does not measure one.
    virtual std::int32_t transport_rtt_ms() const { return -1; }
};

}  // namespace fintide::net
