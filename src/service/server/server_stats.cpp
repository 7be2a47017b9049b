#include "service/server/server_stats.h"

#include <fmt/format.h>

namespace fintide::net {

std::string ServerStats::format() const {
    return fmt::format(
        "sessions={} connections={} rooms={} in={}msg/{}B out={}msg/{}B/{}pkt malformed={} "
        "refused={} "
        "foreign_props={} foreign_destroys={} unknown_views={} stale_streams={} oversized={} "
        "rate_limited={} limit_disconnects={} handshake_timeouts={}",
        sessions, connections, rooms, messages_in, bytes_in, messages_out, bytes_out, packets_out,
        malformed, refused, foreign_property_writes, foreign_destroys, unknown_views, stale_streams,
        oversized, rate_limited, limit_disconnects, handshake_timeouts);
}

}  // namespace fintide::net
