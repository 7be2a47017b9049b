// Integration: the real fintide-server over ENet on loopback, with wall-clock waits.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "loopback_player.h"
#include "server_process.h"
#include "service/client/client.h"
#include "service/server/embedded_server.h"
#include "service/transport/enet_transport.h"

using namespace fintide;
using namespace fintide::net;
using namespace fintide::test;

namespace {

struct EnetPlayer : LoopbackPlayer {
    EnetPlayer(const std::string& host, std::uint16_t port)
        : LoopbackPlayer(std::make_unique<EnetClientLink>(host, port)) {}
    void on_joined_room() override { seen.push_back("joined"); }
    void on_player_entered(const ClientPlayer& p) override { seen.push_back("entered " + p.name); }
    void on_rpc(const RpcEvent& e) override { seen.push_back(e.method); }
};

void meet_in_a_room(const std::string& host, std::uint16_t port) {
    EnetPlayer a(host, port);
    EnetPlayer b(host, port);
    a.client.connect("0.9", "Ann");
    b.client.connect("0.9", "Bob");
    ASSERT_TRUE(pump({&a, &b}, [&] { return a.client.is_connected() && b.client.is_connected(); }));
    RoomOptions o;
    o.max_players = 6;
    o.player_ttl_ms = 5000;
    ASSERT_TRUE(a.client.create_room("BEACH 7", o));
    ASSERT_TRUE(pump({&a, &b}, [&] { return a.client.in_room(); }));
    ASSERT_TRUE(b.client.join_room("BEACH 7"));
    ASSERT_TRUE(pump({&a, &b}, [&] { return b.client.in_room() && a.seen.size() >= 2; }));
    EXPECT_EQ(a.seen, (std::vector<std::string>{"joined", "entered Bob"}));
    EXPECT_EQ(b.client.local_actor(), 2);
    b.client.rpc(7, RpcTarget::others, "networkAddMessage", {Value("Bob")});
    ASSERT_TRUE(pump({&a, &b}, [&] { return a.seen.size() == 3; }));
    EXPECT_EQ(a.seen.back(), "networkAddMessage");
    EXPECT_GE(a.client.rtt_ms(), 0);
    EXPECT_GT(a.client.server_time_ms(), 0);
}

void shards_send_players_to_their_rooms_port(std::uint16_t port) {
    EnetPlayer a("127.0.0.1", port);
    EnetPlayer b("127.0.0.1", port);
    a.client.connect("0.9", "Ann");
    b.client.connect("0.9", "Bob");
    ASSERT_TRUE(pump({&a, &b}, [&] { return a.client.is_connected() && b.client.is_connected(); }));
    ASSERT_TRUE(a.client.create_room("ONE", {}));
    ASSERT_TRUE(pump({&a, &b}, [&] { return a.client.in_room(); }));
    // The first shard holds a room now: the next one is made on the second.
    ASSERT_TRUE(b.client.create_room("TWO", {}));
    ASSERT_TRUE(pump({&a, &b}, [&] { return b.client.in_room(); }));
    EnetPlayer c("127.0.0.1", port);
    c.client.connect("0.9", "Cid");
    ASSERT_TRUE(pump({&b, &c}, [&] { return c.client.is_connected(); }));
    ASSERT_TRUE(c.client.join_room("TWO"));
    ASSERT_TRUE(pump({&b, &c}, [&] { return c.client.in_room() && b.seen.size() >= 2; }));
    EXPECT_EQ(b.seen, (std::vector<std::string>{"joined", "entered Cid"}));
}

}  // namespace

TEST(ServerIntegration, TwoClientsMeetThroughTheRealServer) {
    const std::string binary = server_binary();
    if (binary.empty()) {
        GTEST_SKIP() << "fintide-server not built";
    }
    const std::uint16_t port = free_port();
    pid_t pid = start(server_args(binary, port));
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    meet_in_a_room("127.0.0.1", port);
    EXPECT_EQ(stop(pid), 0);
}

TEST(ServerIntegration, ShardsSendPlayersToTheirRoomsPort) {
    const std::string binary = server_binary();
    if (binary.empty()) {
        GTEST_SKIP() << "fintide-server not built";
    }
    // A thread each, and both on one thread.
    for (const auto& threads : {std::vector<std::string>{"--threads", "2"},
                                std::vector<std::string>{"--shards", "2", "--threads", "1"}}) {
        SCOPED_TRACE(threads.front());
        const std::uint16_t port = free_ports(2);
        ASSERT_NE(port, 0);
        std::vector<std::string> args = server_args(binary, port, {"--send-rate", "20"});
        args.insert(args.end(), threads.begin(), threads.end());
        pid_t pid = start(args);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        shards_send_players_to_their_rooms_port(port);
        EXPECT_EQ(stop(pid), 0);
    }
}

TEST(ServerIntegration, WrongFlagsExitWithStatus2) {
    const std::string binary = server_binary();
    if (binary.empty()) {
        GTEST_SKIP() << "fintide-server not built";
    }
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{binary, "--no-such-flag"},
          std::vector<std::string>{binary, "--port", "70000"},
          std::vector<std::string>{binary, "--port", "many"},
          std::vector<std::string>{binary, "--threads", "0"},
          std::vector<std::string>{binary, "--port", "65535", "--threads", "2"},
          std::vector<std::string>{binary, "--port", "65535", "--shards", "2", "--threads", "1"},
          std::vector<std::string>{binary, "--shards", "2", "--threads", "3"},
          std::vector<std::string>{binary, "--shards", "2", "--threads", "1", "--web-port", "8080"},
          std::vector<std::string>{binary, "--directory", "http://127.0.0.1:6379"},
          std::vector<std::string>{binary, "--directory", "redis://127.0.0.1:99999"},
          std::vector<std::string>{binary, "--directory-ttl-ms", "60000"}}) {
        const pid_t pid = start(args);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(wait_exit(pid), 2) << args.back();
    }
}

TEST(ServerIntegration, EmbeddedServerServesOnLoopback) {
    EmbeddedServer server;
    ASSERT_TRUE(server.start());
    // The port is known only after start.
    ASSERT_NE(server.port(), 0);
    meet_in_a_room("127.0.0.1", server.port());
    server.stop();
}
