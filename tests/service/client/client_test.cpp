#include <gtest/gtest.h>

#include "service/test_bed.h"

using namespace fintide;
using namespace fintide::net;
using namespace fintide::net::testing;

TEST(Client, StatesFromCreatedToDisconnected) {
    TestBed bed(MemoryNetwork::Options{10});
    Peer& p = bed.add("A", "0.9", false);
    EXPECT_EQ(p.client.state(), ClientState::created);
    EXPECT_FALSE(p.client.is_connected());
    EXPECT_FALSE(p.client.is_connecting());
    p.client.connect("0.9", "A");
    EXPECT_EQ(p.client.state(), ClientState::connecting);
    EXPECT_TRUE(p.client.is_connecting());
    bed.run(21);  // the transport's connect takes a round trip
    EXPECT_EQ(p.client.state(), ClientState::initializing);
    bed.run(20);
    EXPECT_EQ(p.client.state(), ClientState::connected);
    EXPECT_TRUE(p.client.is_connected());
    p.client.join_lobby();
    EXPECT_EQ(p.client.state(), ClientState::joining_lobby);
    bed.run(25);
    EXPECT_EQ(p.client.state(), ClientState::joined_lobby);
    bed.create(p, "R");
    bed.run(25);
    EXPECT_EQ(p.client.state(), ClientState::joined);
    p.client.leave_room();
    EXPECT_EQ(p.client.state(), ClientState::leaving);
    bed.run(25);
    EXPECT_EQ(p.client.state(), ClientState::connected);
    p.client.disconnect();
    EXPECT_EQ(p.client.state(), ClientState::disconnecting);
    bed.run(1);
    EXPECT_EQ(p.client.state(), ClientState::disconnected);
    EXPECT_EQ(p.log.back(), "disconnected 0");
}

// A player taps a room button as soon as "connected" shows, before the lobby has answered:
// the request must go out, not vanish.
TEST(Client, RoomRequestsGoOutWhileTheLobbyIsStillAnswering) {
    TestBed bed;
    Peer& host = bed.add("H");
    bed.create(host, "R");
    for (const char* request : {"random", "join", "create"}) {
        SCOPED_TRACE(request);
        Peer& p = bed.add(request);
        ASSERT_TRUE(p.client.join_lobby());
        ASSERT_EQ(p.client.state(), ClientState::joining_lobby);
        const std::string wanted = request == std::string("create") ? "created" : "joined R";
        bool sent = false;
        if (request == std::string("random")) {
            sent = p.client.join_random();
        } else if (request == std::string("join")) {
            sent = p.client.join_room("R");
        } else {
            sent = p.client.create_room("S", RoomOptions{});
        }
        EXPECT_TRUE(sent);
        bed.run(25);
        EXPECT_EQ(p.client.state(), ClientState::joined);
        EXPECT_TRUE(p.saw(wanted));
    }
}

TEST(Client, ConnectionFailedWhenNobodyAnswers) {
    MemoryNetwork net;  // no server attached: nothing answers
    Peer p(net.make_client());
    p.client.connect("0.9", "A");
    net.cut(*p.link);
    p.client.service(net.now());
    p.client.dispatch(p);
    EXPECT_EQ(p.client.state(), ClientState::disconnected);
    EXPECT_EQ(p.log, (std::vector<std::string>{"connection failed 0 could not connect"}));
}

TEST(Client, SuspendedDispatchLosesNothing) {
    TestBed bed;
    Peer& a = bed.add("A");
    Peer& b = bed.add("B");
    bed.create(a, "R");
    bed.join(b, "R");
    b.client.set_suspended(true);
    const std::size_t before = b.log.size();
    const std::int32_t view = a.client.allocate_view_id();
    a.client.spawn(view, "shark", Vec3(0), Quat(1, 0, 0, 0), 0);
    for (int i = 0; i < 3; ++i) {
        a.client.rpc(view, RpcTarget::others, fmt::format("call{}", i), {});
    }
    a.client.set_room_properties({{"RefTime", Value(1.0f)}});
    bed.run(500);  // longer than any ping interval: the connection stays served
    EXPECT_EQ(b.log.size(), before);
    EXPECT_EQ(b.client.queued(), 5u);
    EXPECT_EQ(b.client.room()->options.properties.count("RefTime"), 0u);
    b.client.set_suspended(false);
    bed.run(1);
    EXPECT_EQ(
        std::vector<std::string>(b.log.begin() + static_cast<std::ptrdiff_t>(before), b.log.end()),
        (std::vector<std::string>{fmt::format("spawn shark {}", view), "rpc call0 from 1",
                                  "rpc call1 from 1", "rpc call2 from 1",
                                  "room props {RefTime: 1}"}));
}

TEST(Client, ServerTimeAndRoundTrip) {
    TestBed bed(MemoryNetwork::Options{25});
    bed.run(1000);  // the server has run a second before the client comes
    Peer& p = bed.add("A", "0.9", false);
    p.client.connect("0.9", "A");
    bed.run(200);
    EXPECT_EQ(p.client.rtt_ms(), 50);
    // Server time is the server's clock (the test's), not the client's.
    EXPECT_NEAR(static_cast<double>(p.client.server_time_ms()), static_cast<double>(bed.net.now()),
                1.0);
    std::int64_t last = p.client.server_time_ms();
    for (int i = 0; i < 50; ++i) {
        bed.run(97);
        EXPECT_GE(p.client.server_time_ms(), last);
        last = p.client.server_time_ms();
    }
}

TEST(Client, StreamsUnderLossArriveInOrder) {
    TestBed bed(MemoryNetwork::Options{15, 0.3, 42});
    Peer& a = bed.add("A");
    Peer& b = bed.add("B");
    bed.run(100);
    bed.create(a, "R");
    bed.run(100);
    bed.join(b, "R");
    bed.run(100);
    ASSERT_TRUE(b.client.in_room());
    const std::int32_t view = a.client.allocate_view_id();
    a.client.spawn(view, "shark", Vec3(0), Quat(1, 0, 0, 0), 0);
    for (int i = 0; i < 100; ++i) {
        a.client.write_stream(view, {Value(i)});
        bed.run(100);
    }
    ASSERT_GT(b.streams.size(), 50u);
    EXPECT_LT(b.streams.size(), 100u);
    for (std::size_t i = 1; i < b.streams.size(); ++i) {
        EXPECT_LT(b.streams[i - 1].values[0].as_int(), b.streams[i].values[0].as_int());
    }
}

// A game that never resumes delivery must not hold everything its room sends: one message
// past the bound ends the connection instead, and the game hears so once it reads again.
TEST(Client, SuspendedQueueIsBoundedAndEndsTheConnection) {
    TestBed bed;
    ClientSettings small;
    small.max_queued = 50;
    Peer& a = bed.add("A");
    Peer& b = bed.add("B", "0.9", true, small);
    bed.create(a, "R");
    bed.join(b, "R");
    b.client.set_suspended(true);
    for (int i = 0; i < 200; ++i) {
        a.client.set_room_properties({{"n", Value(i)}});
    }
    bed.run(20);
    EXPECT_LE(b.client.queued(), 50u);
    EXPECT_TRUE(b.client.queue_overflowed());
    EXPECT_FALSE(b.client.is_connected());
    b.client.set_suspended(false);
    bed.run(5);
    EXPECT_EQ(b.client.state(), ClientState::disconnected);
    EXPECT_TRUE(b.saw("left room"));
    EXPECT_EQ(b.log.back(), fmt::format("disconnected {}", int(ErrorCode::rate_limit)));
}
