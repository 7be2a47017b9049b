#include <gtest/gtest.h>

#include "service/protocol/limits.h"
#include "service/test_bed.h"

using namespace fintide;
using namespace fintide::net;
using namespace fintide::net::testing;

namespace {

RoomListEntry listed(int i) {
    return {fmt::format("Evening beach number {} of the lobby", i),
            {{"MapName", Value("Hra")}},
            3,
            6,
            true};
}

}  // namespace

TEST(RoomListPages, EveryPageFitsAndTheLastOneCompletesTheList) {
    const std::size_t limit = 1000;
    for (int rooms : {0, 1, 14, 15, 40, 1200}) {
        std::vector<RoomListEntry> list;
        for (int i = 0; i < rooms; ++i) {
            list.push_back(listed(i));
        }
        std::size_t left_out = 99;
        const auto messages = encode_room_list(list, limit, left_out);
        EXPECT_EQ(left_out, 0u) << rooms;
        ASSERT_FALSE(messages.empty()) << rooms;
        // In the order sent: pages of later rooms, then the list of the first ones.
        std::vector<RoomListEntry> later;
        for (std::size_t i = 0; i < messages.size(); ++i) {
            EXPECT_LE(messages[i].size(), limit) << rooms;
            auto decoded = decode_server(messages[i]);
            ASSERT_TRUE(decoded) << rooms << " " << i;
            if (i + 1 < messages.size()) {
                auto& more = std::get<RoomListMore>(*decoded.message);
                later.insert(later.end(), more.rooms.begin(), more.rooms.end());
            } else {
                auto first = std::get<RoomList>(*decoded.message).rooms;
                first.insert(first.end(), later.begin(), later.end());
                ASSERT_EQ(first.size(), list.size()) << rooms;
                for (std::size_t r = 0; r < list.size(); ++r) {
                    EXPECT_EQ(first[r].name, list[r].name);
                }
            }
        }
    }
    // A room too big for a message of its own is left out, and the rest still go.
    std::vector<RoomListEntry> list = {listed(0), listed(1)};
    list[0].properties["MapName"] = Value(std::string(2000, 'm'));
    std::size_t left_out = 0;
    const auto messages = encode_room_list(list, limit, left_out);
    EXPECT_EQ(left_out, 1u);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(std::get<RoomList>(*decode_server(messages[0]).message).rooms.size(), 1u);
}

TEST(MessageSize, TheLobbyListOfHundredsOfRoomsReachesTheClientWhole) {
    TestBed bed;
    for (int i = 0; i < 400; ++i) {
        DirectoryEntry e;
        e.name = listed(i).name;
        e.lobby_properties = listed(i).properties;
        e.players = 3;
        e.max_players = 6;
        e.server_id = "local";
        ASSERT_TRUE(bed.directory.claim("0.9", e));
    }
    Peer& a = bed.add("A");
    a.client.join_lobby();
    bed.run(20);
    ASSERT_EQ(a.client.room_list().size(), 400u);
    EXPECT_EQ(a.client.room_list().front().name, listed(0).name);
    EXPECT_EQ(a.client.room_list().back().name, listed(399).name);
    EXPECT_EQ(a.client.malformed(), 0u);
    // A change is pushed whole too.
    DirectoryEntry e;
    e.name = "Late room";
    e.server_id = "local";
    ASSERT_TRUE(bed.directory.claim("0.9", e));
    bed.run(300);
    ASSERT_EQ(a.client.room_list().size(), 401u);
    EXPECT_EQ(a.client.room_list().back().name, "Late room");
    EXPECT_EQ(bed.server.stats().oversized_out, 0u);
    EXPECT_EQ(bed.net.packets_too_big(), 0u);
}

// Anyone in a room could grow its properties (the room's or his own) until the room's
// joined_room no longer fitted a packet, and from then nobody could join it.
TEST(MessageSize, APropertyWriteThatWouldOutgrowTheJoinDataIsRefused) {
    struct Case {
        const char* name;
        std::function<bool(Client&, int)> write;
    };
    const std::vector<Case> cases = {
        {"room",
         [](Client& c, int i) {
             return c.set_room_properties({{fmt::format("k{}", i), Value(std::string(4000, 'r'))}});
         }},
        {"player",
         [](Client& c, int i) {
             return c.set_local_player_properties(
                 {{fmt::format("k{}", i), Value(std::string(4000, 'p'))}});
         }},
    };
    for (const Case& c : cases) {
        TestBed bed;
        Peer& a = bed.add("A");
        bed.create(a, "R");
        for (int i = 0; i < 6; ++i) {
            ASSERT_TRUE(c.write(a.client, i)) << c.name;
            bed.run(5);
        }
        EXPECT_TRUE(a.saw(fmt::format("op {} failed {}", int(Operation::set_properties),
                                      int(ErrorCode::invalid_argument))))
            << c.name;
        EXPECT_GE(bed.server.stats().join_data_refusals, 1u) << c.name;
        EXPECT_TRUE(a.client.in_room()) << c.name;
        // Five late joiners fill the room: each still gets the whole room, and the writer's
        // own view, the refused write taken back, is theirs.
        for (int j = 0; j < 5; ++j) {
            Peer& late = bed.add(fmt::format("Late{}", j));
            bed.join(late, "R");
            ASSERT_TRUE(late.saw("joined R")) << c.name << " " << j;
            EXPECT_EQ(Value(late.client.room()->options.properties).to_string(),
                      Value(a.client.room()->options.properties).to_string())
                << c.name;
            EXPECT_EQ(Value(late.client.player(1)->properties).to_string(),
                      Value(a.client.player(1)->properties).to_string())
                << c.name;
        }
        EXPECT_EQ(bed.net.packets_too_big(), 0u) << c.name;
        EXPECT_EQ(bed.server.stats().oversized_out, 0u) << c.name;
    }
}

TEST(MessageSize, AClientMessageOverTheLimitGetsTheNoticeAndIsCounted) {
    // Just over the server's limit, over what its transport once took, and near the wire's
    // maximum: each is refused with the reason.
    for (std::size_t size : {16 * 1024 + 1, 16'449, 60'000}) {
        TestBed bed;
        Peer& a = bed.add("A");
        bed.create(a, "R");
        // A message is 3 bytes and then 8 + length bytes per key-value pair.
        ValueTable big;
        for (std::size_t left = size - 3, i = 0; left > 0; ++i) {
            const std::size_t part = left >= 4104 + 8 ? 4104 : left;
            big[fmt::format("{:03}", i)] = Value(std::string(part - 8, 'y'));
            left -= part;
        }
        ASSERT_EQ(encode(ClientMessage(SetRoomProperties{big})).size(), size);
        ASSERT_TRUE(a.client.set_room_properties(big)) << size;
        bed.run(10);
        EXPECT_EQ(a.log.back(), fmt::format("disconnected {}", int(ErrorCode::message_too_large)))
            << size;
        EXPECT_EQ(bed.server.stats().oversized, 1u) << size;
    }
    // Over the wire's maximum the client itself refuses to send it, and stays connected.
    TestBed bed;
    Peer& a = bed.add("A");
    bed.create(a, "R");
    ValueArray huge(20, Value(std::string(4000, 'z')));
    EXPECT_FALSE(a.client.rpc(1, RpcTarget::others, "Huge", huge));
    EXPECT_EQ(a.client.oversized(), 1u);
    bed.run(10);
    EXPECT_TRUE(a.client.in_room());
}
