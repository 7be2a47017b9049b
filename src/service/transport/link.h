#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "service/protocol/messages.h"

namespace fintide::net {

// A connection as the server's transport numbers it; never reused while the server runs.
using PeerId = std::uint32_t;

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
