#pragma once

#include <cstdint>
#include <string>

#include "service/transport/link.h"

namespace fintide::net {

// Counters of one server since start. Every refused or dropped input is counted here.
struct ServerStats {
    std::uint64_t connections = 0;  // accepted transport connections
    std::uint64_t sessions = 0;     // current connections
    std::uint64_t rooms = 0;        // current rooms
    std::uint64_t messages_in = 0;
    std::uint64_t bytes_in = 0;
    std::uint64_t messages_out = 0;
    std::uint64_t bytes_out = 0;
    std::uint64_t packets_out = 0;  // one batch frame carries many messages
    std::uint64_t malformed = 0;    // failed to decode: dropped
    std::uint64_t refused = 0;      // decoded but not allowed (answered or dropped)
    std::uint64_t foreign_property_writes = 0;
    std::uint64_t foreign_destroys = 0;
    std::uint64_t unknown_views = 0;
    std::uint64_t stale_streams = 0;
    std::uint64_t oversized = 0;           // client messages over the limit (each a disconnect)
    std::uint64_t oversized_out = 0;       // server messages that would not fit: not sent
    std::uint64_t rooms_refused = 0;       // creates over the server's or an address's room limit
    std::uint64_t buffer_refusals = 0;     // buffered calls and spawns over a count or byte bound
    std::uint64_t join_data_refusals = 0;  // property writes that would outgrow the join data
    std::uint64_t buffered_bytes = 0;      // current bytes of spawns and buffered calls kept
    std::uint64_t rate_limited = 0;
    std::uint64_t limit_disconnects = 0;  // disconnects for exceeding a per-client limit
    std::uint64_t handshake_timeouts = 0;
    std::uint64_t bad_hellos = 0;     // wrong magic, version or application: closed
    std::uint64_t server_full = 0;    // connections refused: every session taken
    std::uint64_t address_full = 0;   // connections refused: their address has its share
    std::uint64_t versions = 0;       // game versions in use now
    std::uint64_t new_versions = 0;   // versions first used (nobody had it in use)
    std::uint64_t actors_reused = 0;  // joins given the number of a player gone for good
    std::uint64_t redirects = 0;      // clients sent to the server that holds (or gets) their room
    TransportStats transport;         // what the transport dropped before the server saw it
    WebTransportStats web;            // the WebSocket clients' and file requests' share

    std::string format() const;
    // Sums every counter: the figures of several shards as one service's.
    ServerStats& operator+=(const ServerStats& other);
};

}  // namespace fintide::net
