#include <gtest/gtest.h>

#include "service/protocol/limits.h"
#include "service/test_bed.h"

using namespace fintide;
using namespace fintide::net;
using namespace fintide::net::testing;

namespace {

// Host A (actor 1, master) and B (actor 2) in room "R" with a 5 s player TTL.
struct RoomOfTwo : ::testing::Test {
    TestBed bed;
    Peer& a = bed.add("A");
    Peer& b = bed.add("B");
    void SetUp() override {
        bed.create(a, "R");
        bed.join(b, "R");
    }
    std::int32_t spawn(Peer& p, const std::string& tmpl) {
        const std::int32_t id = p.client.allocate_view_id();
        p.client.spawn(id, tmpl, Vec3(1, 2, 3), Quat(1, 0, 0, 0), 0);
        bed.run(5);
        return id;
    }
    std::vector<std::string> calls(const Peer& p) {
        std::vector<std::string> out;
        for (const RpcEvent& e : p.rpcs) {
            out.push_back(fmt::format("{}:{}:{}", e.method, e.sender, e.view_id));
        }
        return out;
    }
};

TEST_F(RoomOfTwo, RemoteCallsCarryTheRealSenderAndHonourTheTarget) {
    const std::int32_t view = spawn(a, "shark");
    // The caller runs "all" itself: the client says so and the server does not echo it.
    EXPECT_TRUE(b.client.rpc(view, RpcTarget::all, "doSkore", {Value(5), Value(PlayerRef{1})}));
    EXPECT_FALSE(b.client.rpc(view, RpcTarget::others, "SyncWeaponsRPC", {Value("x"), Value(1.f)}));
    bed.run(5);
    EXPECT_EQ(calls(a), (std::vector<std::string>{fmt::format("doSkore:2:{}", view),
                                                  fmt::format("SyncWeaponsRPC:2:{}", view)}));
    EXPECT_TRUE(calls(b).empty());
    // The args are the sender's; a claimed "player" argument cannot change the stamped sender.
    EXPECT_EQ(a.rpcs[0].args[1].as_player().actor, 1);
    EXPECT_EQ(a.rpcs[0].sender, 2);

    // Master-client calls reach the master only.
    EXPECT_FALSE(b.client.rpc(view, RpcTarget::master_client, "m", {}));
    EXPECT_TRUE(a.client.rpc(view, RpcTarget::master_client, "m", {}));
    bed.run(5);
    EXPECT_EQ(calls(a).back(), fmt::format("m:2:{}", view));
    EXPECT_TRUE(calls(b).empty());
}

TEST_F(RoomOfTwo, CallToAnUnknownViewIsRefusedAndCounted) {
    b.client.rpc(1 * view_id_base + 99, RpcTarget::others, "doSkore", {});
    bed.run(5);
    EXPECT_TRUE(calls(a).empty());
    EXPECT_EQ(bed.server.stats().unknown_views, 1u);
    EXPECT_TRUE(
        b.saw(fmt::format("op {} failed {}", int(Operation::rpc), int(ErrorCode::unknown_view))));
    // Scene views (ids below the spawned range) need no spawn.
    b.client.rpc(7, RpcTarget::others, "networkAddMessage", {Value("a")});
    bed.run(5);
    EXPECT_EQ(calls(a), (std::vector<std::string>{"networkAddMessage:2:7"}));
}

TEST_F(RoomOfTwo, LateJoinerGetsSpawnsAndBufferedCallsInOrder) {
    const std::int32_t shark = spawn(a, "shark");
    a.client.rpc(shark, RpcTarget::all_buffered, "first", {});
    a.client.rpc(shark, RpcTarget::others, "not kept", {});
    const std::int32_t food = spawn(b, "food");
    b.client.rpc(food, RpcTarget::others_buffered, "second", {});
    a.client.rpc(7, RpcTarget::all_buffered, "scene call", {});
    bed.run(5);

    Peer& c = bed.add("C");
    bed.join(c, "R");
    EXPECT_EQ(c.log, (std::vector<std::string>{
                         "connected", "joined R", fmt::format("spawn shark {}", shark),
                         fmt::format("rpc first from 1"), fmt::format("spawn food {}", food),
                         "rpc second from 2", "rpc scene call from 1"}));
    EXPECT_EQ(c.spawns[0].owner, 1);
    EXPECT_EQ(c.spawns[0].position, Vec3(1, 2, 3));
}

TEST_F(RoomOfTwo, DestroyOnlyByOwnerAndDropsItsBufferedCalls) {
    const std::int32_t shark = spawn(a, "shark");
    a.client.rpc(shark, RpcTarget::all_buffered, "kept", {});
    bed.run(5);

    b.client.destroy(shark);  // not B's: refused
    bed.run(5);
    EXPECT_FALSE(a.saw(fmt::format("destroy {}", shark)));
    EXPECT_EQ(bed.server.stats().foreign_destroys, 1u);
    EXPECT_TRUE(b.saw(
        fmt::format("op {} failed {}", int(Operation::destroy), int(ErrorCode::not_allowed))));

    a.client.destroy(shark);
    bed.run(5);
    EXPECT_TRUE(b.saw(fmt::format("destroy {}", shark)));
    Peer& c = bed.add("C");
    bed.join(c, "R");
    EXPECT_EQ(c.log, (std::vector<std::string>{"connected", "joined R"}));
}

TEST_F(RoomOfTwo, DepartingPlayersObjectsAndCallsGoForEveryone) {
    const std::int32_t bs = spawn(b, "shark");
    b.client.rpc(bs, RpcTarget::all_buffered, "b's call", {});
    const std::int32_t as = spawn(a, "food");
    b.client.rpc(as, RpcTarget::all_buffered, "b's call on a's view", {});
    bed.run(5);
    b.client.leave_room();
    bed.run(5);
    EXPECT_TRUE(a.saw(fmt::format("destroy {}", bs)));
    EXPECT_FALSE(a.saw(fmt::format("destroy {}", as)));
    Peer& c = bed.add("C");
    bed.join(c, "R");
    EXPECT_EQ(c.log, (std::vector<std::string>{"connected", "joined R",
                                               fmt::format("spawn food {}", as)}));
}

TEST_F(RoomOfTwo, MasterMayDestroyTheObjectOfAPlayerWhoDropped) {
    const std::int32_t bs = spawn(b, "shark");
    Peer& c = bed.add("C");
    bed.join(c, "R");
    bed.net.cut(*b.link, 50);
    bed.run(60);
    ASSERT_TRUE(c.saw("left 2 inactive"));
    c.client.destroy(bs);  // C is not the master
    bed.run(5);
    EXPECT_EQ(bed.server.stats().foreign_destroys, 1u);
    a.client.destroy(bs);
    bed.run(5);
    EXPECT_TRUE(c.saw(fmt::format("destroy {}", bs)));
}

TEST_F(RoomOfTwo, SpawnOutsideOwnViewRangeIsRefused) {
    b.client.spawn(1 * view_id_base + 1, "shark", Vec3(0), Quat(1, 0, 0, 0), 0);  // A's range
    bed.run(5);
    EXPECT_TRUE(a.spawns.empty());
    EXPECT_TRUE(b.saw(
        fmt::format("op {} failed {}", int(Operation::spawn), int(ErrorCode::invalid_argument))));
}

TEST_F(RoomOfTwo, PropertiesBroadcastAndOnlyOwnPlayerIsWritable) {
    a.client.set_room_properties({{"RefTime", Value(12.5f)}, {"MapName", Value()}});
    bed.run(5);
    EXPECT_EQ(b.client.room()->options.properties,
              (ValueTable{{"RefTime", Value(12.5f)}, {"RoundDuration", Value(300)}}));
    EXPECT_TRUE(b.saw("room props {MapName: null, RefTime: 12.5}"));

    b.client.set_local_player_properties({{"TeamName", Value("TEAM A")}});
    bed.run(5);
    EXPECT_EQ(a.client.player(2)->properties, (ValueTable{{"TeamName", Value("TEAM A")}}));
    EXPECT_TRUE(b.saw("player 2 props {TeamName: TEAM A}"));

    // B forges a write to A's table: refused, counted, nobody sees it.
    b.client.send_message(SetPlayerProperties{1, {{"Kills", Value(99)}}});
    bed.run(5);
    EXPECT_TRUE(a.client.player(1)->properties.empty());
    EXPECT_EQ(bed.server.stats().foreign_property_writes, 1u);

    // A late joiner sees the current tables.
    Peer& c = bed.add("C");
    bed.join(c, "R");
    EXPECT_EQ(c.client.player(2)->properties, (ValueTable{{"TeamName", Value("TEAM A")}}));
    EXPECT_EQ(table_get(c.client.room()->options.properties, "RefTime"), Value(12.5f));
}

TEST_F(RoomOfTwo, MastersSceneIsKeptForTheRoom) {
    EXPECT_FALSE(b.client.load_level("island scene"));  // not the master
    b.client.send_message(LoadLevel{"island scene"});
    bed.run(5);
    EXPECT_TRUE(b.saw(
        fmt::format("op {} failed {}", int(Operation::load_level), int(ErrorCode::not_allowed))));
    EXPECT_TRUE(a.client.load_level("Hra"));
    bed.run(5);
    EXPECT_TRUE(b.saw("level Hra"));
    Peer& c = bed.add("C");
    bed.join(c, "R");
    EXPECT_EQ(c.client.room()->scene, "Hra");
}

TEST_F(RoomOfTwo, StreamsReachTheOthersAndStaleOnesAreDropped) {
    const std::int32_t view = spawn(a, "shark");
    a.client.write_stream(view, {Value(Vec3(1, 0, 0))});
    bed.run(5);
    ASSERT_EQ(b.streams.size(), 1u);
    EXPECT_EQ(b.streams[0].values[0].as_vec3(), Vec3(1, 0, 0));
    EXPECT_TRUE(a.streams.empty());
    // Sequence 9, then a late 5: the second is stale at the server.
    a.client.send_message(StreamWrite{view, 9, {Value(9)}}, Channel::unreliable);
    a.client.send_message(StreamWrite{view, 5, {Value(5)}}, Channel::unreliable);
    bed.run(5);
    ASSERT_EQ(b.streams.size(), 2u);
    EXPECT_EQ(b.streams[1].sequence, 9u);
    EXPECT_EQ(bed.server.stats().stale_streams, 1u);
    // Only the owner may write a view's stream.
    b.client.write_stream(view, {Value(1)});
    bed.run(5);
    EXPECT_EQ(a.streams.size(), 0u);
}

TEST_F(RoomOfTwo, DroppedPlayerRejoinsWithinTheTtlAndKeepsSlotAndObjects) {
    const std::int32_t bs = spawn(b, "shark");
    b.client.set_local_player_properties({{"Kills", Value(3)}});
    bed.run(5);
    bed.net.cut(*b.link, 20);
    bed.run(30);
    EXPECT_TRUE(a.saw("left 2 inactive"));
    EXPECT_FALSE(a.saw(fmt::format("destroy {}", bs)));
    // The lobby shows the room with one player while B is away.
    b.client.connect("0.9", "B");
    bed.run(10);
    ASSERT_TRUE(b.client.rejoin_room());
    bed.run(10);
    ASSERT_TRUE(b.client.in_room());
    EXPECT_EQ(b.client.local_actor(), 2);
    EXPECT_EQ(table_get(b.client.player(2)->properties, "Kills"), Value(3));
    EXPECT_EQ(std::count(a.log.begin(), a.log.end(), "entered 2"), 2);
    EXPECT_TRUE(a.client.player(2)->active);
    // Its own object comes back with the replay, and new ids do not collide with it.
    EXPECT_EQ(b.spawns.back().view_id, bs);
    EXPECT_NE(b.client.allocate_view_id(), bs);
    // And it hears the room's streams again.
    const std::int32_t as = spawn(a, "shark");
    const std::size_t heard = b.streams.size();
    a.client.write_stream(as, {Value(7)});
    bed.run(5);
    EXPECT_EQ(b.streams.size(), heard + 1);
}

TEST_F(RoomOfTwo, SlotExpiresAfterTheTtlAndItsObjectsGo) {
    const std::int32_t bs = spawn(b, "shark");
    bed.net.cut(*b.link, 0);
    bed.run(4990);
    EXPECT_TRUE(a.saw("left 2 inactive"));
    EXPECT_FALSE(a.saw("left 2"));
    bed.run(20);
    EXPECT_TRUE(a.saw("left 2"));
    EXPECT_TRUE(a.saw(fmt::format("destroy {}", bs)));
    EXPECT_EQ(a.client.player(2), nullptr);
    // Too late to rejoin.
    b.client.connect("0.9", "B");
    bed.run(10);
    b.client.rejoin_room();
    bed.run(10);
    EXPECT_TRUE(b.saw(fmt::format("join failed {}", int(ErrorCode::rejoin_refused))));
}

TEST_F(RoomOfTwo, WithoutTtlADropLeavesAtOnce) {
    Peer& c = bed.add("C");
    Peer& d = bed.add("D");
    bed.create(c, "no ttl", 6, 0);
    bed.join(d, "no ttl");
    bed.net.cut(*d.link, 0);
    bed.run(5);
    EXPECT_TRUE(c.saw("left 2"));
    EXPECT_FALSE(c.saw("left 2 inactive"));
}

}  // namespace
