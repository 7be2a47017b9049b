#include <gtest/gtest.h>

#include "service/test_bed.h"

using namespace fintide;
using namespace fintide::net;
using namespace fintide::net::testing;

namespace {

// Two shards of one service on ports 1 and 2, sharing a directory; every client comes in
// on port 1, as players do on the one public port.
struct TwoShards {
    static ServerConfig shard(const char* id) {
        ServerConfig c;
        c.server_id = id;
        return TestBed::with_seed(c);
    }
    TwoShards() {
        directory.add_server("s1", {"", 1});
        directory.add_server("s2", {"", 2});
        net.attach(first, 1);
        net.attach(second, 2);
    }
    Peer& add(const std::string& name) { return peers.add(name, "0.9", true, {}, 1); }
    void run(std::int64_t ms) { peers.run(ms); }
    MemoryNetwork net;
    MemoryDirectory directory;
    Server first{shard("s1"), net.server_link(1), directory};
    Server second{shard("s2"), net.server_link(2), directory};
    Peers peers{net};
};

}  // namespace

TEST(Shards, RoomsSpreadAndPlayersAreSentToTheirRoomsShard) {
    TwoShards shards;
    Peer& ann = shards.add("Ann");
    Peer& bob = shards.add("Bob");
    Peer& cid = shards.add("Cid");
    Peer& dan = shards.add("Dan");
    RoomOptions o;
    o.max_players = 2;
    ann.client.create_room("R1", o);
    shards.run(20);
    bob.client.create_room("R2", o);  // the first shard holds one room now: R2 goes to the other
    shards.run(20);
    EXPECT_NE(shards.first.room("0.9", "R1"), nullptr);
    ASSERT_NE(shards.second.room("0.9", "R2"), nullptr);
    EXPECT_EQ(shards.first.room("0.9", "R2"), nullptr);
    // The game sees one connection and one creation, not the hop.
    EXPECT_EQ(bob.log, (std::vector<std::string>{"connected", "created", "joined R2"}));

    cid.client.join_room("R2");
    shards.run(20);
    EXPECT_EQ(cid.log, (std::vector<std::string>{"connected", "joined R2"}));
    EXPECT_TRUE(bob.saw("entered 2"));
    // R1 has a free slot and is the oldest: a random join goes there, on this shard.
    dan.client.join_random();
    shards.run(20);
    EXPECT_EQ(dan.client.room()->name, "R1");
    // Both rooms are full now; a random join is refused as one, wherever it was tried.
    Peer& eve = shards.add("Eve");
    eve.client.join_room("R2");
    shards.run(20);
    EXPECT_EQ(eve.log.back(), fmt::format("join failed {}", int(ErrorCode::room_full)));
    eve.client.join_random();
    shards.run(20);
    EXPECT_EQ(eve.log.back(), fmt::format("random failed {}", int(ErrorCode::no_match_found)));
    // Counts and the lobby span both shards.
    eve.client.join_lobby();
    shards.run(300);
    EXPECT_EQ(eve.client.room_list().size(), 2u);
    EXPECT_EQ(eve.client.players_online(), 5u);
    EXPECT_EQ(shards.first.stats().redirects + shards.second.stats().redirects, 3u);
}

TEST(Shards, ARandomJoinFollowsToTheOtherShard) {
    TwoShards shards;
    Peer& ann = shards.add("Ann");
    Peer& bob = shards.add("Bob");
    ann.client.create_room("R1", {});
    shards.run(20);
    bob.client.create_room("R2", {});
    shards.run(20);
    ann.client.leave_room();
    shards.run(20);
    // R1 is gone; the only open room lives on the second shard.
    Peer& cid = shards.add("Cid");
    cid.client.join_random();
    shards.run(20);
    ASSERT_TRUE(cid.client.in_room());
    EXPECT_EQ(cid.client.room()->name, "R2");
}

TEST(Shards, APlacedNameIsFreedWhenItsCreatorNeverArrives) {
    TwoShards shards;
    Peer& ann = shards.add("Ann");
    Peer& bob = shards.add("Bob");
    ann.client.create_room("R1", {});
    shards.run(20);
    bob.client.set_suspended(true);  // bob never reads the redirect
    bob.client.create_room("R2", {});
    shards.run(20);
    Peer& cid = shards.add("Cid");
    cid.client.create_room("R2", {});
    shards.run(20);
    EXPECT_EQ(cid.log.back(), fmt::format("create failed {}", int(ErrorCode::room_name_taken)));
    shards.run(10'000);
    cid.client.create_room("R2", {});
    shards.run(20);
    EXPECT_TRUE(cid.client.in_room());
}
