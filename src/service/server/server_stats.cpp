#include "service/server/server_stats.h"

#include <fmt/format.h>

namespace fintide::net {

std::string ServerStats::format() const {
    return fmt::format(
        "sessions={} connections={} rooms={} in={}msg/{}B out={}msg/{}B/{}pkt malformed={} "
        "refused={} "
        "foreign_props={} foreign_destroys={} unknown_views={} stale_streams={} oversized={} "
        "oversized_out={} rooms_refused={} buffer_refusals={} join_data_refusals={} "
        "buffered_bytes={} rate_limited={} limit_disconnects={} handshake_timeouts={} "
        "bad_hellos={} server_full={} "
        "address_full={} versions={} new_versions={} actors_reused={} redirects={} datagrams={} "
        "stray={} flood_dropped={} "
        "connects_refused={} half_open={} half_open_expired={} kernel_drops={} addresses={} "
        "web_sessions={} web_connections={} http_requests={} http_refused={} "
        "web_connects_refused={} web_half_open_expired={} web_flood_closed={} web_oversized={} "
        "web_slow_closed={} web_unreliable_dropped={}",
        sessions, connections, rooms, messages_in, bytes_in, messages_out, bytes_out, packets_out,
        malformed, refused, foreign_property_writes, foreign_destroys, unknown_views, stale_streams,
        oversized, oversized_out, rooms_refused, buffer_refusals, join_data_refusals,
        buffered_bytes, rate_limited, limit_disconnects, handshake_timeouts, bad_hellos,
        server_full, address_full, versions, new_versions, actors_reused, redirects,
        transport.datagrams_in, transport.stray_datagrams, transport.flood_dropped,
        transport.connects_refused, transport.half_open, transport.half_open_expired,
        transport.kernel_drops, transport.addresses, web.open, web.connections, web.http_requests,
        web.http_refused, web.connects_refused, web.half_open_expired, web.flood_closed,
        web.oversized, web.slow_closed, web.unreliable_dropped);
}

TransportStats& TransportStats::operator+=(const TransportStats& other) {
    datagrams_in += other.datagrams_in;
    stray_datagrams += other.stray_datagrams;
    flood_dropped += other.flood_dropped;
    connects_refused += other.connects_refused;
    half_open_expired += other.half_open_expired;
    kernel_drops += other.kernel_drops;
    half_open += other.half_open;
    addresses += other.addresses;
    return *this;
}

WebTransportStats& WebTransportStats::operator+=(const WebTransportStats& other) {
    connections += other.connections;
    open += other.open;
    http_requests += other.http_requests;
    http_refused += other.http_refused;
    connects_refused += other.connects_refused;
    half_open_expired += other.half_open_expired;
    flood_closed += other.flood_closed;
    oversized += other.oversized;
    slow_closed += other.slow_closed;
    unreliable_dropped += other.unreliable_dropped;
    return *this;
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
    oversized_out += other.oversized_out;
    rooms_refused += other.rooms_refused;
    buffer_refusals += other.buffer_refusals;
    join_data_refusals += other.join_data_refusals;
    buffered_bytes += other.buffered_bytes;
    rate_limited += other.rate_limited;
    limit_disconnects += other.limit_disconnects;
    handshake_timeouts += other.handshake_timeouts;
    bad_hellos += other.bad_hellos;
    server_full += other.server_full;
    address_full += other.address_full;
    versions += other.versions;
    new_versions += other.new_versions;
    actors_reused += other.actors_reused;
    redirects += other.redirects;
    transport += other.transport;
    web += other.web;
    return *this;
}

}  // namespace fintide::net
