#include <gtest/gtest.h>

#include <optional>

#include "service/protocol/limits.h"
#include "service/test_bed.h"

using namespace fintide;
using namespace fintide::net;
using namespace fintide::net::testing;

TEST(ServerLimits, MalformedMessagesAreDroppedAndCountedNotFatal) {
    TestBed bed;
    Peer& a = bed.add("A");
    bed.create(a, "R");
    const std::vector<std::vector<std::uint8_t>> junk = {
        {}, {0}, {200}, {64, 1, 2}, {5, 0xFF, 0xFF}, {9, 1, 0, 1, 0, 'k', 99}, {17, 1}};
    for (const auto& bytes : junk) {
        a.link->send(Channel::reliable, bytes);
    }
    bed.run(5);
    EXPECT_EQ(bed.server.stats().malformed, junk.size());
    EXPECT_TRUE(a.client.in_room());  // still served
    a.client.set_room_properties({{"x", Value(1)}});
    bed.run(5);
    EXPECT_TRUE(a.saw("room props {x: 1}"));
}

TEST(ServerLimits, ExceedingALimitDisconnectsWithTheReason) {
    ServerConfig config;
    config.max_message_bytes = 2048;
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
             c.set_room_properties({{"big", Value(std::string(3000, 'x'))}});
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
    link->send(Channel::reliable, encode(ClientMessage(CreateRoom{"R", {}})));
    bed.run(2);
    EXPECT_EQ(bed.server.stats().refused, 1u);
    EXPECT_EQ(bed.server.stats().rooms, 0u);
}

namespace {

// What a connection that sends `hello` hears back: the notice, if any, and whether it was
// welcomed.
struct HelloAnswer {
    std::optional<DisconnectNotice> notice;
    bool welcomed = false;
};

HelloAnswer answer_to(TestBed& bed, const Hello& hello, PeerAddress address = 0) {
    auto link = bed.net.make_client(0, address);
    link->connect();
    bed.run(2);
    link->send(Channel::reliable, encode(ClientMessage(hello)));
    bed.run(5);
    HelloAnswer answer;
    for (LinkEvent e; link->poll(e);) {
        if (e.kind != LinkEvent::Kind::received) {
            continue;
        }
        if (auto m = decode_server(e.data)) {
            if (auto* n = std::get_if<DisconnectNotice>(&*m.message)) {
                answer.notice = *n;
            }
            answer.welcomed |= std::holds_alternative<Welcome>(*m.message);
        }
    }
    return answer;
}

}  // namespace

TEST(ServerLimits, ABadHelloIsRefusedWithItsOwnReasonAndCountedAsSuch) {
    struct Case {
        Hello hello;
        ErrorCode code;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{0x12345678, protocol_version, "fintide", "1", "x"},
         ErrorCode::protocol_mismatch,
         "not a Fintide hello (magic number 0x12345678)"},
        {{protocol_magic, 2, "fintide", "1", "x"},
         ErrorCode::protocol_mismatch,
         "protocol version 2 is not 1"},
        {{protocol_magic, protocol_version, "other", "1", "x"},
         ErrorCode::app_mismatch,
         "unknown application"},
    };
    for (const Case& c : cases) {
        TestBed bed;
        const HelloAnswer answer = answer_to(bed, c.hello);
        ASSERT_TRUE(answer.notice) << c.message;
        EXPECT_EQ(answer.notice->code, c.code) << c.message;
        EXPECT_EQ(answer.notice->message, c.message);
        EXPECT_EQ(bed.server.stats().bad_hellos, 1u) << c.message;
        EXPECT_EQ(bed.server.stats().limit_disconnects, 0u) << c.message;
        EXPECT_EQ(bed.server.stats().sessions, 0u) << c.message;
    }
}

TEST(ServerLimits, OneAddressGetsItsShareOfConnectionsAndOthersStillGetIn) {
    ServerConfig config;
    config.max_connections_per_address = 2;
    TestBed bed({}, config);
    const Hello hello{protocol_magic, protocol_version, "fintide", "1", "x"};
    std::vector<std::unique_ptr<Peer>> crowd;
    for (int i = 0; i < 2; ++i) {
        crowd.push_back(std::make_unique<Peer>(bed.net.make_client(0, 7)));
    }
    for (auto& p : crowd) {
        bed.peers.all.push_back(std::move(p));
        bed.peers.all.back()->client.connect("1", "x");
    }
    bed.run(10);
    const HelloAnswer third = answer_to(bed, hello, 7);
    ASSERT_TRUE(third.notice);
    EXPECT_EQ(third.notice->code, ErrorCode::server_full);
    EXPECT_EQ(third.notice->message, "server full: 2 connections from your address at most");
    EXPECT_EQ(bed.server.stats().address_full, 1u);
    EXPECT_TRUE(answer_to(bed, hello, 8).welcomed);  // another address
    // A connection that ends gives its address's place back.
    bed.peers.all.front()->client.disconnect();
    bed.run(5);
    EXPECT_TRUE(answer_to(bed, hello, 7).welcomed);
}

TEST(ServerLimits, GameVersionsAreForgottenWhenNobodyUsesThem) {
    // Regression: every version ever seen stayed in the server and its directory, and each
    // hello visited all of them.
    TestBed bed;
    for (int i = 0; i < 2000; ++i) {
        auto link = bed.net.make_client();
        link->connect();
        bed.net.advance(1);
        link->send(Channel::reliable,
                   encode(ClientMessage(Hello{protocol_magic, protocol_version, "fintide",
                                              fmt::format("v{}", i), "x"})));
        bed.net.advance(1);
        link->disconnect();
        bed.net.advance(1);
    }
    EXPECT_EQ(bed.server.stats().new_versions, 2000u);
    EXPECT_EQ(bed.server.stats().versions, 0u);
    EXPECT_EQ(bed.directory.versions(), 0u);
    Peer& a = bed.add("A", "v7");
    EXPECT_EQ(bed.server.stats().versions, 1u);
    EXPECT_EQ(a.client.players_online(), 1u);
}

TEST(ServerLimits, JoiningAndLeavingInALoopCannotUseUpARoomsActorNumbers) {
    // Regression: each join took a new number of the room's 2,000 and after that every join
    // was refused.
    TestBed bed;
    Peer& host = bed.add("Host");
    Peer& churn = bed.add("Churn");
    bed.create(host, "R", 6, 0);
    for (int i = 0; i < max_actor_number + 50; ++i) {
        churn.client.join_room("R");
        bed.run(4);
        churn.client.leave_room();
        bed.run(4);
    }
    EXPECT_FALSE(churn.saw(fmt::format("join failed {}", int(ErrorCode::actors_exhausted))));
    Peer& late = bed.add("Late");
    bed.join(late, "R");
    ASSERT_TRUE(late.client.in_room());
    // Numbers of players gone for good come back, never one somebody holds.
    EXPECT_EQ(late.client.local_actor(), 2);
    EXPECT_EQ(bed.server.stats().actors_reused, 52u);
}
