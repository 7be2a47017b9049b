#include "service/server/server_stats.h"

#include <fmt/format.h>

#include <iterator>

namespace fintide::net {

namespace {

// One counter of the stats line, written name=value and its unit; one without a name follows
// the one before it after a "/" ("in=4msg/512B").
template <class Stats>
struct Counter {
    const char* name;
    std::uint64_t Stats::*field;
    const char* unit = "";
};

// Each struct's counters in the order of the line, with the line's names. The sizes below
// fail the build when a counter is added to a struct but not here.
constexpr Counter<ServerStats> kServerCounters[] = {
    {"sessions", &ServerStats::sessions},
    {"connections", &ServerStats::connections},
    {"rooms", &ServerStats::rooms},
    {"in", &ServerStats::messages_in, "msg"},
    {nullptr, &ServerStats::bytes_in, "B"},
    {"out", &ServerStats::messages_out, "msg"},
    {nullptr, &ServerStats::bytes_out, "B"},
    {nullptr, &ServerStats::packets_out, "pkt"},
    {"malformed", &ServerStats::malformed},
    {"refused", &ServerStats::refused},
    {"foreign_props", &ServerStats::foreign_property_writes},
    {"foreign_destroys", &ServerStats::foreign_destroys},
    {"unknown_views", &ServerStats::unknown_views},
    {"stale_streams", &ServerStats::stale_streams},
    {"oversized", &ServerStats::oversized},
    {"oversized_out", &ServerStats::oversized_out},
    {"rooms_refused", &ServerStats::rooms_refused},
    {"buffer_refusals", &ServerStats::buffer_refusals},
    {"join_data_refusals", &ServerStats::join_data_refusals},
    {"buffered_bytes", &ServerStats::buffered_bytes},
    {"rate_limited", &ServerStats::rate_limited},
    {"limit_disconnects", &ServerStats::limit_disconnects},
    {"handshake_timeouts", &ServerStats::handshake_timeouts},
    {"bad_hellos", &ServerStats::bad_hellos},
    {"server_full", &ServerStats::server_full},
    {"address_full", &ServerStats::address_full},
    {"versions", &ServerStats::versions},
    {"new_versions", &ServerStats::new_versions},
    {"actors_reused", &ServerStats::actors_reused},
    {"redirects", &ServerStats::redirects},
};

constexpr Counter<TransportStats> kTransportCounters[] = {
    {"datagrams", &TransportStats::datagrams_in},
    {"stray", &TransportStats::stray_datagrams},
    {"flood_dropped", &TransportStats::flood_dropped},
    {"connects_refused", &TransportStats::connects_refused},
    {"half_open", &TransportStats::half_open},
    {"half_open_expired", &TransportStats::half_open_expired},
    {"kernel_drops", &TransportStats::kernel_drops},
    {"addresses", &TransportStats::addresses},
};

constexpr Counter<WebTransportStats> kWebCounters[] = {
    {"web_sessions", &WebTransportStats::open},
    {"web_connections", &WebTransportStats::connections},
    {"http_requests", &WebTransportStats::http_requests},
    {"http_refused", &WebTransportStats::http_refused},
    {"web_connects_refused", &WebTransportStats::connects_refused},
    {"web_half_open_expired", &WebTransportStats::half_open_expired},
    {"web_flood_closed", &WebTransportStats::flood_closed},
    {"web_oversized", &WebTransportStats::oversized},
    {"web_slow_closed", &WebTransportStats::slow_closed},
    {"web_unreliable_dropped", &WebTransportStats::unreliable_dropped},
};

constexpr std::size_t kCounterSize = sizeof(std::uint64_t);
static_assert(sizeof(TransportStats) == std::size(kTransportCounters) * kCounterSize);
static_assert(sizeof(WebTransportStats) == std::size(kWebCounters) * kCounterSize);
static_assert(sizeof(ServerStats) == std::size(kServerCounters) * kCounterSize +
                                         sizeof(TransportStats) + sizeof(WebTransportStats));

template <class Stats, std::size_t N>
void add(Stats& sum, const Stats& other, const Counter<Stats> (&counters)[N]) {
    for (const Counter<Stats>& c : counters) {
        sum.*c.field += other.*c.field;
    }
}

template <class Stats, std::size_t N>
void write(std::string& line, const Stats& stats, const Counter<Stats> (&counters)[N]) {
    for (const Counter<Stats>& c : counters) {
        if (c.name == nullptr) {
            fmt::format_to(std::back_inserter(line), "/{}{}", stats.*c.field, c.unit);
        } else {
            fmt::format_to(std::back_inserter(line), "{}{}={}{}", line.empty() ? "" : " ", c.name,
                           stats.*c.field, c.unit);
        }
    }
}

}  // namespace

std::string ServerStats::format() const {
    std::string line;
    write(line, *this, kServerCounters);
    write(line, transport, kTransportCounters);
    write(line, web, kWebCounters);
    return line;
}

TransportStats& TransportStats::operator+=(const TransportStats& other) {
    add(*this, other, kTransportCounters);
    return *this;
}

WebTransportStats& WebTransportStats::operator+=(const WebTransportStats& other) {
    add(*this, other, kWebCounters);
    return *this;
}

ServerStats& ServerStats::operator+=(const ServerStats& other) {
    add(*this, other, kServerCounters);
    transport += other.transport;
    web += other.web;
    return *this;
}

}  // namespace fintide::net
