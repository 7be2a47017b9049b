#pragma once

#include <cstdint>
#include <string>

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
    std::uint64_t oversized = 0;
    std::uint64_t rate_limited = 0;
    std::uint64_t limit_disconnects = 0;  // all disconnects for exceeding a limit
    std::uint64_t handshake_timeouts = 0;
    std::uint64_t redirects = 0;  // clients sent to the server that holds (or gets) their room

    std::string format() const;
    // Sums every counter: the figures of several shards as one service's.
    ServerStats& operator+=(const ServerStats& other);
};

}  // namespace fintide::net
