// Integration: three fintide-server processes behind one lobby kept in a real redis-server,
// all on loopback, each started and stopped here.
#include <gtest/gtest.h>

#include <hiredis/hiredis.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>

#include "loopback_player.h"
#include "server_process.h"
#include "service/client/client.h"
#include "service/transport/enet_transport.h"

using namespace fintide;
using namespace fintide::net;
using namespace fintide::test;

namespace {

const char* const redis_binary = "/usr/bin/redis-server";

struct Player : LoopbackPlayer {
    Player(std::uint16_t port, const std::string& name)
        : LoopbackPlayer(std::make_unique<EnetClientLink>("127.0.0.1", port)) {
        client.connect("0.9", name);
    }
    void on_player_entered(const ClientPlayer& p) override { seen.push_back("entered " + p.name); }
    void on_operation_failed(Operation, ErrorCode, const std::string& message) override {
        seen.push_back("failed: " + message);
    }
    void on_join_random_failed(ErrorCode, const std::string& message) override {
        seen.push_back("failed: " + message);
    }
    void on_create_room_failed(ErrorCode, const std::string& message) override {
        seen.push_back("failed: " + message);
    }
    void on_join_room_failed(ErrorCode, const std::string& message) override {
        seen.push_back("failed: " + message);
    }
    void on_disconnected(ErrorCode, const std::string& message) override {
        seen.push_back("disconnected: " + message);
    }
    bool lists(const std::string& room) const {
        for (const auto& e : client.room_list()) {
            if (e.name == room) {
                return true;
            }
        }
        return false;
    }
};

class DirectoryIntegration : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(redis_binary)) {
            GTEST_SKIP() << "redis-server is not installed (scripts/setup installs it)";
        }
        binary = server_binary();
        if (binary.empty()) {
            GTEST_SKIP() << "fintide-server not built";
        }
        redis_port = free_port(SOCK_STREAM);
        start_redis();
        // The third server reads its directory from a settings file.
        settings = std::filesystem::temp_directory_path() /
                   ("fintide-directory-" + std::to_string(::getpid()) + ".toml");
        std::FILE* f = std::fopen(settings.c_str(), "w");
        ASSERT_TRUE(f);
        std::fprintf(f, "[server]\ndirectory = \"%s\"\n", url().c_str());
        std::fclose(f);
        for (int i = 0; i < 3; ++i) {
            ports.push_back(free_port(SOCK_DGRAM));
            servers.push_back(start(server_args(
                binary, ports.back(),
                {i < 2 ? "--directory" : "--settings", i < 2 ? url() : settings.string(),
                 "--server-id", "s" + std::to_string(i + 1)})));
            ASSERT_GT(servers.back(), 0);
        }
        ASSERT_TRUE(wait_for_servers(3));
    }
    void TearDown() override {
        for (pid_t& pid : servers) {
            stop(pid);
        }
        stop(redis);
        std::error_code ignored;
        std::filesystem::remove(settings, ignored);
    }

    std::string url() const { return "redis://127.0.0.1:" + std::to_string(redis_port); }

    void start_redis() {
        redis = start({redis_binary, "--port", std::to_string(redis_port), "--bind", "127.0.0.1",
                       "--save", "", "--appendonly", "no", "--loglevel", "warning"});
        ASSERT_GT(redis, 0);
        wait_until([&] { return query("PING") != nullptr; });
    }

    // A command's answer from the test's own connection; null when Redis does not answer.
    std::shared_ptr<redisReply> query(const char* format, ...) const {
        // 300 ms to connect, short enough for the loops that call this to try many times within
        // their limits.
        const timeval tv{0, 300'000};
        redisContext* ctx = redisConnectWithTimeout("127.0.0.1", redis_port, tv);
        // hiredis gives null when it can't allocate a context and a context with err set when the
        // connect fails; redisFree accepts both.
        if (!ctx || ctx->err) {
            redisFree(ctx);
            return nullptr;
        }
        va_list args;
        va_start(args, format);
        auto* r = static_cast<redisReply*>(redisvCommand(ctx, format, args));
        va_end(args);
        // The reply is allocated apart from the context, so it outlives the connection and is
        // freed by the shared pointer's deleter. An error reply from Redis is not null either: a
        // true result means only that Redis answered, and callers that need more look at its type.
        redisFree(ctx);
        return std::shared_ptr<redisReply>(r, freeReplyObject);
    }

    bool wait_for_servers(std::size_t n) const {
        return wait_until([&] {
            auto r = query("SCARD fintide:servers");
            return r && r->type == REDIS_REPLY_INTEGER && r->integer == static_cast<long long>(n);
        });
    }

    // Which server holds each room of the game version, as Redis has it.
    std::map<std::string, std::string> holders() const {
        // Empty when Redis doesn't answer or gives something other than an array, which then fails
        // the comparison in the test.
        std::map<std::string, std::string> out;
        auto r = query("HGETALL fintide:rooms:0.9");
        if (r && r->type == REDIS_REPLY_ARRAY) {
            // HGETALL answers with field, value, field, value, so i is a room name and i + 1 its
            // entry. The bound keeps i + 1 inside the array.
            for (std::size_t i = 0; i + 1 < r->elements; i += 2) {
                // Built from the length because a Redis value may hold zero bytes. The server's id
                // is the text before the first line break; with no break, the whole value is
                // taken.
                std::string value(r->element[i + 1]->str, r->element[i + 1]->len);
                out[r->element[i]->str] = value.substr(0, value.find('\n'));
            }
        }
        return out;
    }

    std::string binary;
    std::filesystem::path settings;
    std::uint16_t redis_port = 0;
    pid_t redis = -1;
    // Runs parallel to `servers`: a player built with ports[i] talks to the process servers[i].
    std::vector<std::uint16_t> ports;
    // An entry is -1 once its server has been stopped.
    std::vector<pid_t> servers;
};

RoomOptions room_for(std::uint8_t players) {
    RoomOptions o;
    o.max_players = players;
    o.player_ttl_ms = 0;
    return o;
}

TEST_F(DirectoryIntegration, PlayersOnDifferentServersShareOneLobbyAndMeetInOneRoom) {
    Player ann(ports[0], "Ann");
    Player bob(ports[1], "Bob");
    ASSERT_TRUE(
        pump({&ann, &bob}, [&] { return ann.client.is_connected() && bob.client.is_connected(); }));
    ASSERT_TRUE(bob.client.join_lobby());
    ASSERT_TRUE(ann.client.create_room("REEF 1", room_for(4)));
    ASSERT_TRUE(pump({&ann, &bob}, [&] { return ann.client.in_room(); }));
    // Seen in the other server's lobby within a second, with both players counted.
    const auto created = now_ms();
    ASSERT_TRUE(pump(
        {&ann, &bob},
        [&] {
            return bob.lists("REEF 1") && bob.client.players_online() == 2 &&
                   bob.client.room_count() == 1;
        },
        1000));
    const auto seen_after = now_ms() - created;
    EXPECT_LT(seen_after, 1000);
    std::printf("[ figure ] a new room reached the other server's lobby in %lld ms\n",
                static_cast<long long>(seen_after));
    EXPECT_EQ(holders(), (std::map<std::string, std::string>{{"REEF 1", "s1"}}));
    // Joining by name from the other server lands in the same room.
    ASSERT_TRUE(bob.client.join_room("REEF 1"));
    ASSERT_TRUE(pump({&ann, &bob}, [&] { return bob.client.in_room() && !ann.seen.empty(); }));
    EXPECT_EQ(ann.seen, (std::vector<std::string>{"entered Bob"}));
    EXPECT_EQ(bob.client.room()->players.size(), 2u);
    // A name is one room across every server.
    Player cid(ports[2], "Cid");
    ASSERT_TRUE(pump({&cid}, [&] { return cid.client.is_connected(); }));
    ASSERT_TRUE(cid.client.create_room("REEF 1", room_for(4)));
    ASSERT_TRUE(pump({&cid}, [&] { return !cid.seen.empty(); }));
    EXPECT_FALSE(cid.client.in_room());
    EXPECT_EQ(cid.seen, (std::vector<std::string>{"failed: a room named \"REEF 1\" exists"}));
}

TEST_F(DirectoryIntegration, NewRoomsSpreadOverServersAndRandomJoinFillsThemOldestFirst) {
    // Three creators all on the first server: each room goes to the server with fewest.
    std::vector<std::unique_ptr<Player>> creators;
    for (int i = 0; i < 3; ++i) {
        creators.push_back(std::make_unique<Player>(ports[0], "C" + std::to_string(i)));
        Player& c = *creators.back();
        ASSERT_TRUE(pump({&c}, [&] { return c.client.is_connected(); }));
        ASSERT_TRUE(c.client.create_room("R" + std::to_string(i), room_for(2)));
        ASSERT_TRUE(pump({&c}, [&] { return c.client.in_room(); })) << i;
    }
    const auto held = holders();
    std::set<std::string> distinct;
    for (const auto& [room, server] : held) {
        distinct.insert(server);
    }
    EXPECT_EQ(distinct, (std::set<std::string>{"s1", "s2", "s3"}));
    // Joiners on every server fill R0, then R1, then R2; the next finds nothing open.
    std::vector<std::unique_ptr<Player>> joiners;
    for (int i = 0; i < 4; ++i) {
        joiners.push_back(std::make_unique<Player>(ports[(i + 1) % 3], "J" + std::to_string(i)));
        Player& j = *joiners.back();
        ASSERT_TRUE(pump({&j}, [&] { return j.client.is_connected(); }));
        // The directory's counts of the room filled by the last joiner reach every server.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_TRUE(j.client.join_random());
        std::vector<LoopbackPlayer*> all{&j};
        for (auto& c : creators) {
            all.push_back(c.get());
        }
        ASSERT_TRUE(pump(all, [&] { return j.client.in_room() || !j.seen.empty(); })) << i;
        if (i < 3) {
            ASSERT_TRUE(j.client.in_room()) << i << " " << (j.seen.empty() ? "" : j.seen[0]);
            EXPECT_EQ(j.client.room()->name, "R" + std::to_string(i));
        } else {
            EXPECT_FALSE(j.client.in_room());
            EXPECT_EQ(j.seen, (std::vector<std::string>{"failed: no open room"}));
        }
    }
}

TEST_F(DirectoryIntegration, AKilledServerLeavesEveryLobbyWithItsRoomsWithinFiveSeconds) {
    Player ann(ports[0], "Ann");
    Player bob(ports[1], "Bob");
    Player cid(ports[2], "Cid");
    ASSERT_TRUE(pump({&ann, &bob, &cid}, [&] {
        return ann.client.is_connected() && bob.client.is_connected() && cid.client.is_connected();
    }));
    ASSERT_TRUE(ann.client.create_room("DOOMED", room_for(4)));
    ASSERT_TRUE(cid.client.create_room("SAFE", room_for(4)));
    ASSERT_TRUE(pump({&ann, &cid}, [&] { return ann.client.in_room() && cid.client.in_room(); }));
    ASSERT_EQ(holders().at("DOOMED"), "s1");
    ASSERT_TRUE(bob.client.join_lobby());
    ASSERT_TRUE(pump({&ann, &bob, &cid}, [&] { return bob.lists("DOOMED") && bob.lists("SAFE"); }));
    stop(servers[0], SIGKILL);
    const auto killed = now_ms();
    ASSERT_TRUE(pump(
        {&bob, &cid}, [&] { return !bob.lists("DOOMED"); }, 5000));
    const auto gone_after = now_ms() - killed;
    std::printf("[ figure ] a killed server's room left the lobby in %lld ms\n",
                static_cast<long long>(gone_after));
    // Nothing else is disturbed: the other server's room plays on and stays listed.
    EXPECT_TRUE(bob.lists("SAFE"));
    EXPECT_TRUE(cid.client.in_room());
    EXPECT_EQ(holders(), (std::map<std::string, std::string>{{"SAFE", "s3"}}));
    EXPECT_TRUE(wait_for_servers(2));
    ASSERT_TRUE(bob.client.join_room("SAFE"));
    ASSERT_TRUE(pump({&bob, &cid}, [&] { return bob.client.in_room(); }));
}

TEST_F(DirectoryIntegration, APlayerSentToAServerThatJustDiedHearsWhyInBoundedTime) {
    Player ann(ports[0], "Ann");
    Player bob(ports[1], "Bob");
    ASSERT_TRUE(
        pump({&ann, &bob}, [&] { return ann.client.is_connected() && bob.client.is_connected(); }));
    ASSERT_TRUE(ann.client.create_room("LOST", room_for(4)));
    ASSERT_TRUE(pump({&ann, &bob}, [&] { return ann.client.in_room(); }));
    ASSERT_TRUE(bob.client.join_lobby());
    ASSERT_TRUE(pump({&ann, &bob}, [&] { return bob.lists("LOST"); }));
    // Killed: the room is still listed elsewhere until its server's TTL runs out.
    stop(servers[0], SIGKILL);
    ASSERT_TRUE(bob.client.join_room("LOST"));
    const auto asked = now_ms();
    ASSERT_TRUE(pump(
        {&bob}, [&] { return !bob.seen.empty(); }, 10000));
    std::printf("[ figure ] the redirected join heard of the dead server after %lld ms\n",
                static_cast<long long>(now_ms() - asked));
    EXPECT_FALSE(bob.client.in_room());
    EXPECT_EQ(
        bob.seen,
        (std::vector<std::string>{"disconnected: the server holding the room does not answer"}));
}

TEST_F(DirectoryIntegration, ARoomPlaysOnWhileRedisRestartsAndIsListedAgainAfter) {
    Player ann(ports[0], "Ann");
    Player bob(ports[1], "Bob");
    ASSERT_TRUE(
        pump({&ann, &bob}, [&] { return ann.client.is_connected() && bob.client.is_connected(); }));
    ASSERT_TRUE(ann.client.create_room("TIDE", room_for(4)));
    ASSERT_TRUE(pump({&ann, &bob}, [&] { return ann.client.in_room(); }));
    stop(redis);  // started again empty: nothing is saved
    // The servers notice at their next heartbeat; until Redis is back the lobby says why.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(bob.client.join_lobby());
    ASSERT_TRUE(pump({&ann, &bob}, [&] { return !bob.seen.empty(); }));
    EXPECT_EQ(bob.seen, (std::vector<std::string>{
                            "failed: the lobby's directory is out of reach; rooms in play go on"}));
    ASSERT_TRUE(bob.client.create_room("NEW", room_for(4)));
    ASSERT_TRUE(pump({&ann, &bob}, [&] { return bob.seen.size() == 2; }));
    EXPECT_EQ(bob.seen[1], bob.seen[0]);
    bob.seen.clear();
    EXPECT_TRUE(ann.client.in_room());
    start_redis();
    // Every server writes again what it holds: the room is listed and joinable once more.
    const auto back = now_ms();
    bool listed = false;
    ASSERT_TRUE(pump(
        {&ann, &bob},
        [&] {
            if (!listed && bob.client.is_connected() && !bob.client.in_lobby() &&
                now_ms() % 200 < 3) {
                bob.client.join_lobby();
            }
            listed = listed || (bob.client.in_lobby() && bob.lists("TIDE"));
            return listed;
        },
        6000));
    std::printf("[ figure ] the room was listed again %lld ms after Redis came back\n",
                static_cast<long long>(now_ms() - back));
    EXPECT_EQ(holders(), (std::map<std::string, std::string>{{"TIDE", "s1"}}));
    ASSERT_TRUE(bob.client.join_room("TIDE"));
    ASSERT_TRUE(pump({&ann, &bob}, [&] { return bob.client.in_room() && !ann.seen.empty(); }));
    EXPECT_EQ(ann.seen, (std::vector<std::string>{"entered Bob"}));
}

TEST_F(DirectoryIntegration, MalformedEntriesInRedisAreSkippedNeverTrusted) {
    Player ann(ports[0], "Ann");
    Player bob(ports[1], "Bob");
    ASSERT_TRUE(
        pump({&ann, &bob}, [&] { return ann.client.is_connected() && bob.client.is_connected(); }));
    ASSERT_TRUE(ann.client.create_room("GOOD", room_for(4)));
    ASSERT_TRUE(pump({&ann, &bob}, [&] { return ann.client.in_room(); }));
    // What another program (or a broken one) might leave there.
    for (const char* junk : {"", "s2", "s2\nl\n", "s2\nx\n1\n", "s2\nl\nmany\n",
                             "s2\nl\n7\n\xff\xff\xff", "s2\nl\n7\n\x01\x00\x04\x03\x09\xff\xff"}) {
        auto r = query("HSET fintide:rooms:0.9 JUNK%d %b", static_cast<int>(std::strlen(junk)),
                       junk, std::strlen(junk));
        ASSERT_TRUE(r);
    }
    ASSERT_TRUE(query("HSET fintide:online:0.9 s2 lots"));
    ASSERT_TRUE(query("SET fintide:alive:s3 nonsense"));
    ASSERT_TRUE(query("SADD fintide:versions 0.9"));
    ASSERT_TRUE(query("PUBLISH fintide:changes x"));
    ASSERT_TRUE(bob.client.join_lobby());
    ASSERT_TRUE(pump({&ann, &bob}, [&] { return bob.lists("GOOD"); }));
    EXPECT_EQ(bob.client.room_list().size(), 1u);
    ASSERT_TRUE(bob.client.join_room("GOOD"));
    ASSERT_TRUE(pump({&ann, &bob}, [&] { return bob.client.in_room(); }));
    for (pid_t pid : servers) {
        EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), 0);  // all still running
    }
}

}  // namespace
