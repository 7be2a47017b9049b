#include "service/server/server_stats.h"

#include <fmt/format.h>

namespace fintide::net {

std::string ServerStats::format() const {
    return fmt::format(
        "sessions={} connections={} rooms={} in={}msg/{}B out={}msg/{}B/{}pkt malformed={} "
        "refused={} "
        "foreign_props={} foreign_destroys={} unknown_views={} stale_streams={} oversized={} "
        "rate_limited={} limit_disconnects={} handshake_timeouts={} redirects={}",
        sessions, connections, rooms, messages_in, bytes_in, messages_out, bytes_out, packets_out,
        malformed, refused, foreign_property_writes, foreign_destroys, unknown_views, stale_streams,
        oversized, rate_limited, limit_disconnects, handshake_timeouts, redirects);
}

ServerStats& ServerStats::operator+=(const ServerStats& other) {
    connections += other.connections;
    sessions += other.sessions;
    rooms += other.rooms;
    messages_in += other.messages_in;
    bytes_in += other.bytes_in;
    messages_out += other.messages_out;
    bytes_out += other.bytes_out;
    packets_out += other.packets_out;
    malformed += other.malformed;
    refused += other.refused;
    foreign_property_writes += other.foreign_property_writes;
    foreign_destroys += other.foreign_destroys;
    unknown_views += other.unknown_views;
    stale_streams += other.stale_streams;
    oversized += other.oversized;
    rate_limited += other.rate_limited;
    limit_disconnects += other.limit_disconnects;
    handshake_timeouts += other.handshake_timeouts;
    redirects += other.redirects;
    return *this;
}

}  // namespace fintide::net
