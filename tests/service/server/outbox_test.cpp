#include <gtest/gtest.h>

#include "service/test_bed.h"

using namespace fintide;
using namespace fintide::net;
using namespace fintide::net::testing;

namespace {

constexpr std::size_t room_size = 6;

// Six players in one room on a server that batches (or not), pings kept out of the counts.
struct Six {
    explicit Six(bool batching, MemoryNetwork::Options options = {}, ServerConfig config = {})
        : bed(options, config, batching) {
        ClientSettings quiet;
        quiet.ping_interval_ms = 1'000'000;
        for (std::size_t i = 0; i < room_size; ++i) {
            players.push_back(&bed.add(fmt::format("P{}", i), "0.9", true, quiet));
        }
        bed.run(100);
        bed.create(*players[0], "R");
        bed.run(100);
        for (std::size_t i = 1; i < room_size; ++i) {
            bed.join(*players[i], "R");
        }
        bed.run(200);
        for (Peer* p : players) {
            view.push_back(p->client.allocate_view_id());
            p->client.spawn(view.back(), "shark", Vec3(0), Quat(1, 0, 0, 0), 0);
        }
        bed.run(200);
    }
    TestBed bed;
    std::vector<Peer*> players;
    std::vector<std::int32_t> view;
};

}  // namespace

TEST(Outbox, ASendTickCostsEachPeerOneDatagramPerChannel) {
    for (const bool batching : {true, false}) {
        Six room(batching);
        const std::uint64_t before = room.bed.net.packets_to_clients();
        for (std::size_t i = 0; i < room_size; ++i) {
            room.players[i]->client.write_stream(room.view[i], {Value(std::int32_t(i))});
            room.players[i]->client.rpc(room.view[i], RpcTarget::others, "hit", {});
        }
        room.bed.run(60);  // at least one send tick of 50 ms
        for (Peer* p : room.players) {
            EXPECT_EQ(p->streams.size(), room_size - 1) << batching;
            EXPECT_EQ(p->rpcs.size(), room_size - 1) << batching;
        }
        // Each peer is sent 5 streams and 5 calls: 2 frames batched, 10 packets not.
        const std::uint64_t expected = batching ? room_size * 2 : room_size * (room_size - 1) * 2;
        EXPECT_EQ(room.bed.net.packets_to_clients() - before, expected) << batching;
    }
}

TEST(Outbox, OrderAndReliabilitySurviveBatchingOverALossyLink) {
    ServerConfig config;
    config.max_messages_per_second = 1000;
    Six room(true, {.latency_ms = 20, .loss = 0.3, .seed = 3}, config);
    Peer& sender = *room.players[1];
    // Bursts of calls bigger than a datagram, one bigger than any frame among them, and
    // streams that may be lost but never arrive out of order.
    int index = 0;
    for (int burst = 0; burst < 8; ++burst) {
        for (int i = 0; i < 20; ++i, ++index) {
            const std::size_t size = index == 77 ? 3000 : 100;
            sender.client.rpc(room.view[1], RpcTarget::others, "n",
                              {Value(index), Value(std::string(size, 'x'))});
            sender.client.write_stream(room.view[1], {Value(index)});
        }
        room.bed.run(37);
    }
    room.bed.run(200);
    for (std::size_t i = 0; i < room_size; ++i) {
        if (i == 1) {
            continue;
        }
        const Peer& p = *room.players[i];
        ASSERT_EQ(p.rpcs.size(), 160u) << i;
        for (int n = 0; n < 160; ++n) {
            EXPECT_EQ(p.rpcs[n].args[0].as_int(), n);
        }
        ASSERT_FALSE(p.streams.empty());
        EXPECT_LT(p.streams.size(), 160u);  // some frames were lost
        for (std::size_t n = 1; n < p.streams.size(); ++n) {
            EXPECT_LT(p.streams[n - 1].sequence, p.streams[n].sequence);
        }
    }
    EXPECT_GT(room.bed.net.packets_lost(), 0u);
}

TEST(Outbox, AnswersAreNotHeldForTheSendTick) {
    // A pong held for the tick would add up to 50 ms to every round trip measured.
    TestBed bed({.latency_ms = 10}, ServerConfig{}, true);
    Peer& a = bed.add("A");
    bed.run(2500);  // past a ping interval
    EXPECT_EQ(a.client.rtt_ms(), 20);
    // A create's answer does not wait either.
    RoomOptions o;
    a.client.create_room("R", o);
    bed.run(21);
    EXPECT_TRUE(a.client.in_room());
}
