#include "app/bot.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "lobby/WorkerMenu.h"
#include "match/online_room.h"
#include "platform/gui/gui.h"

namespace fintide::test {
namespace {

// One bot alone on the in-memory service: menu, lobby, its own beach, the join button, food;
// in English and in Russian, whose captions it must read.
TEST(Bot, GoesOnlineMakesABeachJoinsAndScores) {
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        OnlineRoom room(1);
        OnlineGame& game = room[0];
        game.prefs->set_int("language", language);
        game.engine.add_service(std::make_unique<Gui>(game.engine));
        Bot bot(Bot::Options{20, 0.0});
        int best_kills = 0;
        bool joined = false;
        bool back_in_menu = false;
        for (int frame = 0; frame < 60 * 50 && !back_in_menu; ++frame) {
            room.net.advance(20);
            bot.feed(game.engine);
            game.engine.step(0.02f);
            if (RoomMultiplayerMenu* r = game.room(); r && r->Player) {
                joined = true;
            }
            best_kills = std::max(best_kills, game.own_int("Kills"));
            back_in_menu = joined && game.engine.scene_name() == "menu";
        }
        EXPECT_TRUE(joined) << "the bot never pressed the room's join button";
        EXPECT_EQ(bot.rooms_entered(), 1);
        EXPECT_GT(bot.lunges(), 0);
        EXPECT_GT(best_kills, 0) << "the bot ate nothing";
        EXPECT_TRUE(back_in_menu) << "the 20 s round did not bring the bot back to the menu";
        EXPECT_EQ(game.network->room_list().size(), 0u);
    }
}

// A second bot finds the first one's beach in the list instead of making its own.
TEST(Bot, ASecondBotJoinsTheFirstBotsBeach) {
    OnlineRoom room(2);
    for (int i = 0; i < 2; ++i) {
        room[std::size_t(i)].engine.add_service(std::make_unique<Gui>(room[std::size_t(i)].engine));
    }
    Bot maker(Bot::Options{60, 0.0});
    Bot joiner(Bot::Options{60, 1e9});  // never creates: it must find the beach
    for (int frame = 0; frame < 20 * 50; ++frame) {
        room.net.advance(20);
        maker.feed(room[0].engine);
        joiner.feed(room[1].engine);
        room[0].engine.step(0.02f);
        room[1].engine.step(0.02f);
    }
    ASSERT_TRUE(room[0].network->in_room());
    ASSERT_TRUE(room[1].network->in_room());
    EXPECT_EQ(room[0].network->room_name(), room[1].network->room_name());
    EXPECT_EQ(room[0].network->players().size(), 2u);
}

// Two hosts whose beach names clash: the second sees the error line, adds a digit to the
// name in the name field and makes a beach of its own.
TEST(Bot, AHostWhoseBeachNameIsTakenRenamesIt) {
    OnlineRoom room(2);
    std::vector<Bot> hosts;
    for (int i = 0; i < 2; ++i) {
        room[std::size_t(i)].engine.add_service(std::make_unique<Gui>(room[std::size_t(i)].engine));
        hosts.emplace_back(Bot::Options{60, 0.0, true});
    }
    for (int frame = 0; frame < 15 * 50; ++frame) {
        room.net.advance(20);
        for (std::size_t i = 0; i < 2; ++i) {
            Engine& engine = room[i].engine;
            if (Object* menu = engine.find("menu"); menu && frame == 1) {
                menu->get<WorkerMenu>()->roomName = "BEACH  7";
            }
            // The second one a moment later, so that the first one's name is taken.
            if (i == 0 || frame > 100) {
                hosts[i].feed(engine);
            }
            engine.step(0.02f);
        }
    }
    ASSERT_TRUE(room[0].network->in_room());
    ASSERT_TRUE(room[1].network->in_room());
    EXPECT_EQ(room[0].network->room_name(), "BEACH  7");
    EXPECT_TRUE(room[1].network->room_name().starts_with("BEACH  7"));
    EXPECT_NE(room[1].network->room_name(), "BEACH  7");
}

// A host that chose a map presses its level button before it creates: the beach is on it.
TEST(Bot, AHostMakesItsBeachOnTheMapItChose) {
    OnlineRoom room(1);
    OnlineGame& game = room[0];
    game.engine.add_service(std::make_unique<Gui>(game.engine));
    Bot bot(Bot::Options{60, 0.0, true, 1});
    for (int frame = 0; frame < 10 * 50 && bot.rooms_entered() == 0; ++frame) {
        room.net.advance(20);
        bot.feed(game.engine);
        game.engine.step(0.02f);
    }
    EXPECT_EQ(game.engine.scene_name(), "island scene");
}

// ---- integration: the real server and three bot processes on loopback ----

std::string built(const std::string& name) {
    for (const std::string dir : {"src/", "../src/", "build/src/"}) {
        if (std::filesystem::exists(dir + name)) {
            return std::filesystem::absolute(dir + name).string();
        }
    }
    return {};
}

// A UDP port on loopback nobody holds at the moment of asking.
int free_udp_port() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0) {
        port = ntohs(a.sin_port);
    }
    ::close(fd);
    return port;
}

pid_t spawn(std::vector<std::string> args, const std::string& output) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        std::freopen(output.c_str(), "w", stdout);
        std::freopen(output.c_str(), "a", stderr);
        ::execv(argv[0], argv.data());
        std::_Exit(127);
    }
    return pid;
}

std::vector<nlohmann::json> read_trace(const std::string& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded()) {
            out.push_back(std::move(j));
        }
    }
    return out;
}

TEST(BotIntegration, ThreeBotProcessesPlayARoundOnTheRealServer) {
    const std::string game = built("fintide");
    const std::string server = built("fintide-server");
    if (game.empty() || server.empty()) {
        GTEST_SKIP() << "fintide or fintide-server is not built";
    }
    const int port = free_udp_port();
    ASSERT_GT(port, 0);
    const auto dir =
        std::filesystem::temp_directory_path() / ("fintide_bots_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const pid_t server_pid = spawn({server, "--host", "127.0.0.1", "--port", std::to_string(port),
                                    "--threads", "1", "--stats", "1"},
                                   (dir / "server.log").string());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // Started a second apart with their own seeds (names, beach names, waits): the first
    // makes the beach, the others find it by joining at random.
    constexpr int kBots = 3;
    std::vector<pid_t> bots;
    for (int i = 0; i < kBots; ++i) {
        const std::string n = std::to_string(i);
        bots.push_back(
            spawn({game, "--headless", "--bot", "--server", "127.0.0.1:" + std::to_string(port),
                   "--bot-round", "10", "--seconds", "30", "--seed", std::to_string(101 + i),
                   "--trace", (dir / ("bot" + n + ".trace")).string(), "--log", "info",
                   "--data-dir", (dir / ("data" + n)).string()},
                  (dir / ("bot" + n + ".log")).string()));
        // The first bot makes the beach; the others start once the server counts it, as
        // players arriving at a beach already made (two bots finding no beach at the same
        // moment may each make one, as two players would).
        const auto wait_until = std::chrono::steady_clock::now() + std::chrono::seconds(25);
        while (i == 0 && std::chrono::steady_clock::now() < wait_until) {
            std::ifstream in(dir / "server.log");
            const std::string text((std::istreambuf_iterator<char>(in)), {});
            if (text.find(" rooms=1 ") != std::string::npos) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    // The bots end after 30 s of play; the margin is for a machine busy with other tests.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    int finished = 0;
    std::vector<int> status(kBots, -1);
    while (finished < kBots && std::chrono::steady_clock::now() < deadline) {
        for (int i = 0; i < kBots; ++i) {
            int st = 0;
            if (status[std::size_t(i)] == -1 && ::waitpid(bots[std::size_t(i)], &st, WNOHANG) > 0) {
                status[std::size_t(i)] = st;
                ++finished;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (int i = 0; i < kBots; ++i) {
        if (status[std::size_t(i)] == -1) {
            ::kill(bots[std::size_t(i)], SIGKILL);
            ::waitpid(bots[std::size_t(i)], nullptr, 0);
        }
    }
    ::kill(server_pid, SIGTERM);
    ::waitpid(server_pid, nullptr, 0);
    ASSERT_EQ(finished, kBots) << "bots still running after 90 s; see " << dir;

    // The round's scoreboard is each bot's own kills when its own clock ran out. A bite in
    // the result window still counts on the biter's screen until its restart zeroes it; made in
    // the last frame before that restart, it reaches the others in the same packet as the zero,
    // and they never show it. So each bot must have seen every other bot reach its round score
    // before its own restart; later bites are not the round's.
    std::set<std::string> first_rooms;
    std::map<int, int> round_scores;          // actor -> own kills at its own round end
    std::vector<std::map<int, int>> reached;  // per bot: actor -> most kills seen before reset
    for (int i = 0; i < kBots; ++i) {
        EXPECT_TRUE(WIFEXITED(status[std::size_t(i)]) && WEXITSTATUS(status[std::size_t(i)]) == 0);
        std::string room;
        int own_actor = 0;
        bool round_ended = false;
        bool back_in_menu = false;
        std::map<int, int> seen;
        bool reset = false;
        for (const nlohmann::json& e :
             read_trace((dir / ("bot" + std::to_string(i) + ".trace")).string())) {
            const std::string event = e.value("event", "");
            if (room.empty() && event == "network" && e.value("what", "") == "joined room") {
                room = e.value("room", "");
                own_actor = e.value("actor", 0);
            } else if (!room.empty() && !reset && !back_in_menu && event == "score") {
                const int actor = e.value("actor", 0);
                const int kills = e.value("kills", 0);
                if (round_ended && kills == 0) {
                    reset = e.value("own", false);  // zeroes are the restart's, not scores
                    continue;
                }
                seen[actor] = std::max(seen[actor], kills);
                if (!round_ended && actor == own_actor) {
                    round_scores[actor] = kills;
                }
            } else if (!room.empty() && event == "round_end") {
                round_ended = true;
            } else if (round_ended && event == "scene" && e.value("name", "") == "menu") {
                back_in_menu = true;
            }
        }
        EXPECT_FALSE(room.empty()) << "bot " << i << " never joined a beach";
        EXPECT_TRUE(round_ended) << "bot " << i;
        EXPECT_TRUE(back_in_menu) << "bot " << i << " did not return to the menu";
        first_rooms.insert(room);
        reached.push_back(seen);
    }
    EXPECT_EQ(first_rooms.size(), 1u) << "the bots met in more than one beach";
    EXPECT_EQ(round_scores.size(), std::size_t(kBots));
    for (int i = 0; i < kBots; ++i) {
        std::map<int, int> board;  // what bot i showed of each round score
        for (const auto& [actor, most] : reached[std::size_t(i)]) {
            const auto round = round_scores.find(actor);
            board[actor] =
                round != round_scores.end() && most >= round->second ? round->second : most;
        }
        EXPECT_EQ(board, round_scores) << "the scoreboards disagree: bot " << i;
    }
    if (!HasFailure()) {
        std::filesystem::remove_all(dir);
    }
}

}  // namespace
}  // namespace fintide::test
