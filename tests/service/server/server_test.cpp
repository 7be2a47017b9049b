#include <gtest/gtest.h>

#include "service/protocol/limits.h"
#include "service/test_bed.h"

using namespace fintide;
using namespace fintide::net;
using namespace fintide::net::testing;

TEST(Server, ConnectsAndCountsPerGameVersion) {
    TestBed bed;
    Peer& a = bed.add("Ann");
    Peer& b = bed.add("Bob");
    Peer& old = bed.add("Old", "v0.0.1");
    EXPECT_EQ(a.client.state(), ClientState::connected);
    EXPECT_TRUE(a.saw("connected"));
    bed.create(a, "BEACH 1");
    b.client.join_lobby();
    old.client.join_lobby();
    bed.run(300);
    EXPECT_EQ(b.client.players_online(), 2u);
    EXPECT_EQ(b.client.room_count(), 1u);
    ASSERT_EQ(b.client.room_list().size(), 1u);
    // Another game version sees neither the room nor its players, and cannot join it.
    EXPECT_EQ(old.client.players_online(), 1u);
    EXPECT_TRUE(old.client.room_list().empty());
    bed.join(old, "BEACH 1");
    EXPECT_TRUE(old.saw(fmt::format("join failed {}", int(ErrorCode::room_not_found))));
}

TEST(Server, RefusesAnotherApplication) {
    TestBed bed;
    ClientSettings other;
    other.app_id = "someone-else";
    Peer& stranger = bed.add("x", "0.9", true, other);
    EXPECT_EQ(stranger.client.state(), ClientState::disconnected);
    EXPECT_EQ(stranger.log.back(), fmt::format("connection failed {} unknown application",
                                               int(ErrorCode::app_mismatch)));
}

TEST(Server, LobbyListShowsOnlyLobbyKeysAndIsPushedOnChange) {
    TestBed bed;
    Peer& host = bed.add("Ann");
    Peer& watcher = bed.add("Bob");
    watcher.client.join_lobby();
    bed.run(300);
    EXPECT_TRUE(watcher.client.room_list().empty());
    bed.create(host, "BEACH 1");
    bed.run(300);
    ASSERT_EQ(watcher.client.room_list().size(), 1u);
    const RoomListEntry& e = watcher.client.room_list()[0];
    EXPECT_EQ(e.name, "BEACH 1");
    EXPECT_EQ(e.players, 1);
    EXPECT_EQ(e.max_players, 6);
    EXPECT_EQ(e.properties, (ValueTable{{"MapName", Value("Hra")}}));  // not RoundDuration
    host.client.leave_room();
    bed.run(300);
    EXPECT_TRUE(watcher.client.room_list().empty());
}

TEST(Server, CreateAndJoinFailuresCarryACode) {
    TestBed bed;
    Peer& a = bed.add("A");
    Peer& b = bed.add("B");
    Peer& c = bed.add("C");
    bed.create(a, "R", 2);
    bed.create(b, "R");
    EXPECT_TRUE(b.saw(fmt::format("create failed {}", int(ErrorCode::room_name_taken))));
    EXPECT_EQ(b.client.state(), ClientState::connected);  // may try again

    bed.join(b, "nowhere");
    EXPECT_TRUE(b.saw(fmt::format("join failed {}", int(ErrorCode::room_not_found))));
    bed.join(b, "R");
    EXPECT_TRUE(b.client.in_room());
    bed.join(c, "R");
    EXPECT_TRUE(c.saw(fmt::format("join failed {}", int(ErrorCode::room_full))));
    c.client.join_random();
    bed.run(10);
    EXPECT_TRUE(c.saw(fmt::format("random failed {}", int(ErrorCode::no_match_found))));

    // A closed room: created with open = false.
    Peer& d = bed.add("D");
    RoomOptions closed;
    closed.open = false;
    d.client.create_room("shut", closed);
    bed.run(10);
    bed.join(c, "shut");
    EXPECT_TRUE(c.saw(fmt::format("join failed {}", int(ErrorCode::room_closed))));
}

TEST(Server, JoinRandomFillsTheOldestOpenRoom) {
    TestBed bed;
    Peer& a = bed.add("A");
    Peer& b = bed.add("B");
    Peer& c = bed.add("C");
    bed.create(a, "first", 2);
    bed.create(b, "second", 2);
    c.client.join_random();
    bed.run(10);
    ASSERT_TRUE(c.client.in_room());
    EXPECT_EQ(c.client.room()->name, "first");
}

TEST(Server, ActorNumbersMasterAndMigrationToLowestActor) {
    TestBed bed;
    Peer& a = bed.add("A");
    Peer& b = bed.add("B");
    Peer& c = bed.add("C");
    bed.create(a, "R");
    bed.join(b, "R");
    bed.join(c, "R");
    EXPECT_EQ(a.client.local_actor(), 1);
    EXPECT_EQ(b.client.local_actor(), 2);
    EXPECT_EQ(c.client.local_actor(), 3);
    EXPECT_TRUE(a.client.is_master());
    ASSERT_EQ(c.client.room()->players.size(), 3u);
    EXPECT_EQ(c.client.player(1)->name, "A");
    EXPECT_TRUE(a.saw("entered 3"));

    a.client.leave_room();
    bed.run(10);
    EXPECT_TRUE(b.saw("left 1"));
    EXPECT_TRUE(b.saw("master 2"));
    EXPECT_TRUE(c.saw("master 2"));
    EXPECT_TRUE(b.client.is_master());

    // A drop (slot kept for the TTL) moves the master too, and the dropped one shows inactive.
    bed.net.cut(*b.link, 100);
    bed.run(150);
    EXPECT_TRUE(c.saw("left 2 inactive"));
    EXPECT_TRUE(c.saw("master 3"));
    EXPECT_TRUE(c.client.is_master());
    EXPECT_FALSE(c.client.player(2)->active);
}
