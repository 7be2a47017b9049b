#include <gtest/gtest.h>

#include "service/protocol/limits.h"
#include "test_bed.h"

using namespace fintide;
using namespace fintide::net;
using namespace fintide::net::testing;

TEST(ServerLimits, MalformedMessagesAreDroppedAndCountedNotFatal) {
    TestBed bed;
    Peer& a = bed.add("A");
    bed.create(a, "R");
    // Sent over the bare link, so no client code gets to shape the bytes. {5, 0xFF, 0xFF}, for
    // instance, claims a name of 65,535 bytes and ends there.
    const std::vector<std::vector<std::uint8_t>> junk = {
        {}, {0}, {200}, {64, 1, 2}, {5, 0xFF, 0xFF}, {9, 1, 0, 1, 0, 'k', 99}, {17, 1}};
    for (const auto& bytes : junk) {
        a.link->send(Channel::reliable, bytes);
    }
    bed.run(5);
    EXPECT_EQ(bed.server.stats().malformed, junk.size());
    EXPECT_TRUE(a.client.in_room());  // still served
    // The echo of a real change shows that the server still reads this connection and answers it.
    a.client.set_room_properties({{"x", Value(1)}});
    bed.run(5);
    EXPECT_TRUE(a.saw("room props {x: 1}"));
}

TEST(ServerLimits, ExceedingALimitDisconnectsWithTheReason) {
    ServerConfig config;
    config.max_message_bytes = 512;
    config.max_messages_per_second = 50;
    config.max_properties_per_table = 4;
    struct Case {
        const char* name;
        ErrorCode code;
        std::function<void(Client&)> misbehave;
    };
    const std::vector<Case> cases = {
        {"oversized", ErrorCode::message_too_large,
         [](Client& c) {
             c.set_room_properties({{"big", Value(std::string(1000, 'x'))}});
         }},
        {"flood", ErrorCode::rate_limit,
         [](Client& c) {
             for (int i = 0; i < 60; ++i) {
                 c.set_local_player_properties({{"Ping", Value(i)}});
             }
         }},
        {"too many properties", ErrorCode::too_many_properties,
         [](Client& c) {
             c.set_local_player_properties({{"a", Value(1)},
                                            {"b", Value(1)},
                                            {"c", Value(1)},
                                            {"d", Value(1)},
                                            {"e", Value(1)}});
         }},
    };
    for (const Case& c : cases) {
        TestBed bed({}, config);
        Peer& a = bed.add("A");
        Peer& b = bed.add("B");
        bed.create(a, "R");
        bed.join(b, "R");
        c.misbehave(b.client);
        bed.run(10);
        EXPECT_EQ(b.log.back(), fmt::format("disconnected {}", int(c.code))) << c.name;
        EXPECT_EQ(b.client.state(), ClientState::disconnected) << c.name;
        EXPECT_TRUE(a.saw("left 2")) << c.name;
        EXPECT_EQ(bed.server.stats().limit_disconnects, 1u) << c.name;
    }
}

TEST(ServerLimits, SilentConnectionIsClosedAfterTheHandshakeTimeout) {
    ServerConfig config;
    config.handshake_timeout_ms = 100;
    TestBed bed({}, config);
    auto link = bed.net.make_client();
    link->connect();  // never says hello
    // One millisecond short of the timeout the session must still stand, and by 104 it must be
    // gone. Checking both sides catches a timeout that fires too early as well as one that does
    // not fire.
    bed.run(99);
    EXPECT_EQ(bed.server.stats().sessions, 1u);
    bed.run(5);
    EXPECT_EQ(bed.server.stats().sessions, 0u);
    EXPECT_EQ(bed.server.stats().handshake_timeouts, 1u);
}

TEST(ServerLimits, MessagesBeforeHelloAreRefused) {
    TestBed bed;
    auto link = bed.net.make_client();
    link->connect();
    bed.run(2);
    // The message is well formed, so only the missing hello is a ground for refusing it.
    link->send(Channel::reliable, encode(ClientMessage(CreateRoom{"R", {}})));
    bed.run(2);
    EXPECT_EQ(bed.server.stats().refused, 1u);
    EXPECT_EQ(bed.server.stats().rooms, 0u);
}
