#include <gtest/gtest.h>

#include "service/test_bed.h"

using namespace fintide;
using namespace fintide::net;
using namespace fintide::net::testing;

namespace {

constexpr std::int32_t five_minutes_ms = 300'000;

// `calls` buffered calls of different kinds on a scene view, each a message of about 1 KiB to keep
// (1,023 or 1,024 bytes with its name); the refusals `peer` heard.
int buffer_calls(TestBed& bed, Peer& peer, int calls) {
    const std::string refused =
        fmt::format("op {} failed {}", int(Operation::rpc), int(ErrorCode::invalid_argument));
    const auto before = std::count(peer.log.begin(), peer.log.end(), refused);
    for (int i = 0; i < calls; ++i) {
        peer.client.rpc(1, RpcTarget::others_buffered, fmt::format("Keep{}", i),
                        {Value(std::string(1002, 'b'))});
        bed.run(1);
    }
    bed.run(5);
    return static_cast<int>(std::count(peer.log.begin(), peer.log.end(), refused) - before);
}

ServerConfig small_buffers() {
    ServerConfig config;
    config.max_room_buffer_bytes = 20 * 1024;
    config.max_address_buffer_bytes = 30 * 1024;
    return config;
}

}  // namespace

// A room's buffered calls stayed for the dropped creator's whole slot TTL, unbounded in bytes:
// a few connections held hundreds of MiB.
TEST(MemoryBounds, ARoomKeepsItsBytesBoundAndAnAbandonedRoomReleasesThem) {
    TestBed bed({}, small_buffers());
    Peer& a = bed.add("A");
    bed.create(a, "R", 6, five_minutes_ms);
    EXPECT_EQ(buffer_calls(bed, a, 30), 10);
    EXPECT_EQ(bed.server.stats().buffer_refusals, 10u);
    EXPECT_LE(bed.server.stats().buffered_bytes, 20u * 1024);
    Peer& late = bed.add("Late");
    bed.join(late, "R");
    EXPECT_EQ(late.rpcs.size(), 20u);  // what was refused reached nobody

    // A call that replaces one of its kind takes that one's bytes, even in a full room.
    const auto full = bed.server.stats().buffered_bytes;
    a.client.rpc(1, RpcTarget::others_buffered, "Keep3", {Value(std::string(1002, 'n'))});
    bed.run(5);
    EXPECT_EQ(bed.server.stats().buffer_refusals, 10u);
    EXPECT_EQ(bed.server.stats().buffered_bytes, full);

    // Everyone vanishes: the room waits out the slots' TTL, then its bytes are gone.
    bed.net.cut(*a.link);
    bed.net.cut(*late.link);
    bed.run(100);
    EXPECT_GT(bed.server.stats().buffered_bytes, 0u);
    bed.run(five_minutes_ms);
    EXPECT_EQ(bed.server.room("0.9", "R"), nullptr);
    EXPECT_EQ(bed.server.stats().buffered_bytes, 0u);
}

TEST(MemoryBounds, OneAddressBuffersBoundedBytesOverAllItsRoomsAndOthersAreUnhurt) {
    TestBed bed({}, small_buffers());
    Peer& h1 = bed.add_from(0x0A000042, "H1");
    Peer& h2 = bed.add_from(0x0A000042, "H2");
    Peer& fair = bed.add_from(0x0A000007, "Fair");
    bed.create(h1, "H1 room", 6, five_minutes_ms);
    bed.create(h2, "H2 room", 6, five_minutes_ms);
    bed.create(fair, "Fair room", 6, five_minutes_ms);
    EXPECT_EQ(buffer_calls(bed, h1, 19), 0);
    EXPECT_EQ(buffer_calls(bed, h2, 19), 8);  // the address's 30 KiB are spent
    // The hostile address leaves its rooms for their TTL: its bytes stay bound...
    bed.net.cut(*h1.link);
    bed.net.cut(*h2.link);
    EXPECT_LE(bed.server.stats().buffered_bytes, 30u * 1024);
    // ...and another address's room still buffers what its own room allows.
    EXPECT_EQ(buffer_calls(bed, fair, 19), 0);
    EXPECT_EQ(bed.server.stats().buffer_refusals, 8u);
}

TEST(MemoryBounds, RoomsAreBoundedPerAddressAndPerServer) {
    ServerConfig config;
    config.max_rooms_per_address = 2;
    config.max_rooms = 3;
    TestBed bed({}, config);
    const std::string from_address = fmt::format("create failed {}", int(ErrorCode::not_allowed));
    const std::string server_full = fmt::format("create failed {}", int(ErrorCode::server_full));
    struct Step {
        PeerAddress address;
        const char* room;
        std::string expect;
    };
    const std::vector<Step> steps = {
        {0x0A000042, "one", "created"},      {0x0A000042, "two", "created"},
        {0x0A000042, "three", from_address},  // its rooms count while their creators are away
        {0x0A000007, "four", "created"},     {0x0A000008, "five", server_full},
    };
    for (const Step& step : steps) {
        Peer& p = bed.add_from(step.address, step.room);
        bed.create(p, step.room, 6, five_minutes_ms);
        EXPECT_TRUE(p.saw(step.expect)) << step.room;
        bed.net.cut(*p.link);
        bed.run(10);
    }
    EXPECT_EQ(bed.server.stats().rooms, 3u);
    EXPECT_EQ(bed.server.stats().rooms_refused, 2u);
    // When its rooms close the address may make new ones.
    bed.run(five_minutes_ms);
    Peer& again = bed.add_from(0x0A000042, "again");
    bed.create(again, "again");
    EXPECT_TRUE(again.saw("created"));
}
