#include "service/server/server_stats.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <numeric>

namespace fintide::net {
namespace {

// ServerStats holds counters only, so it can be seen as an array of them.
using Counters = std::array<std::uint64_t, sizeof(ServerStats) / sizeof(std::uint64_t)>;

// Every counter a different number: a counter left out of the line or the sum, or written
// under another's name, shows.
ServerStats numbered() {
    Counters values;
    std::iota(values.begin(), values.end(), 1);
    return std::bit_cast<ServerStats>(values);
}

TEST(ServerStats, LineNamesEveryCounterAndSumsAddEachOne) {
    EXPECT_EQ(
        numbered().format(),
        "sessions=2 connections=1 rooms=3 in=4msg/5B out=6msg/7B/8pkt malformed=9 refused=10 "
        "foreign_props=11 foreign_destroys=12 unknown_views=13 stale_streams=14 oversized=15 "
        "oversized_out=16 rooms_refused=17 buffer_refusals=18 join_data_refusals=19 "
        "buffered_bytes=20 rate_limited=21 limit_disconnects=22 handshake_timeouts=23 "
        "bad_hellos=24 server_full=25 address_full=26 versions=27 new_versions=28 "
        "actors_reused=29 redirects=30 datagrams=31 stray=32 flood_dropped=33 "
        "connects_refused=34 half_open=37 half_open_expired=35 kernel_drops=36 addresses=38 "
        "web_sessions=40 web_connections=39 http_requests=41 http_refused=42 "
        "web_connects_refused=43 web_half_open_expired=44 web_flood_closed=45 web_oversized=46 "
        "web_slow_closed=47 web_unreliable_dropped=48");

    ServerStats sum = numbered();
    sum += numbered();
    const Counters once = std::bit_cast<Counters>(numbered());
    const Counters twice = std::bit_cast<Counters>(sum);
    for (std::size_t i = 0; i < once.size(); ++i) {
        EXPECT_EQ(twice[i], 2 * once[i]) << "counter " << i;
    }
}

}  // namespace
}  // namespace fintide::net
