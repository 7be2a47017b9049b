// Integration: fintide-server's web port on loopback: files over HTTP and players over
// WebSocket in the same rooms as ENet players.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "loopback_player.h"
#include "server_process.h"
#include "service/client/client.h"
#include "service/transport/enet_transport.h"
#include "service/transport/websocket_client_link.h"

using namespace fintide;
using namespace fintide::net;
using namespace fintide::test;

namespace {

struct RecordingPlayer : LoopbackPlayer {
    using LoopbackPlayer::LoopbackPlayer;
    void on_player_entered(const ClientPlayer& p) override { seen.push_back("entered " + p.name); }
    void on_rpc(const RpcEvent& e) override { seen.push_back(e.method); }
    void on_connection_failed(ErrorCode code, const std::string&) override {
        seen.push_back(fmt::format("failed {}", int(code)));
    }
    void on_disconnected(ErrorCode code, const std::string&) override {
        seen.push_back(fmt::format("disconnected {}", int(code)));
    }
};

std::unique_ptr<RecordingPlayer> web_player(std::uint16_t web_port) {
    return std::make_unique<RecordingPlayer>(
        std::make_unique<WebSocketClientLink>("127.0.0.1", web_port));
}

std::unique_ptr<RecordingPlayer> enet_player(std::uint16_t port) {
    return std::make_unique<RecordingPlayer>(std::make_unique<EnetClientLink>("127.0.0.1", port));
}

// One HTTP/1.1 request over a fresh connection; the whole answer, headers and body.
std::string http(std::uint16_t port, const std::string& request) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval tv{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return {};
    }
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return answer;
}

std::string get(std::uint16_t port, const std::string& target, const std::string& headers = {}) {
    return http(
        port, "GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + headers + "\r\n");
}

// A fintide-server with its web port, serving a folder of a few files, stopped at the end.
class WebServer {
public:
    explicit WebServer(std::vector<std::string> extra = {})
        : m_root(std::filesystem::temp_directory_path() /
                 fmt::format("fintide-web-{}-{}", ::getpid(), now_ms())) {
        std::filesystem::create_directories(m_root / "sub");
        std::filesystem::create_directories(m_root / "empty");
        write(m_root / "index.html", "<p>menu</p>");
        write(m_root / "index.html.gz", "GZ");
        write(m_root / "fintide.wasm", std::string("\0asm", 4));
        write(m_root / "sub" / "a.js", "a();");
        write(m_root / ".hidden", "no");
        write(m_root.parent_path() / (m_root.filename().string() + "-secret"), "secret");
        // Shard i listens on port + i and web_port + i.
        int shards = 1;
        for (std::size_t i = 0; i + 1 < extra.size(); ++i) {
            if (extra[i] == "--threads") {
                shards = std::stoi(extra[i + 1]);
            }
        }
        port = free_ports(shards);
        web_port = free_ports(shards, SOCK_STREAM);
        std::vector<std::string> args =
            server_args(server_binary(), port,
                        {"--web-port", std::to_string(web_port), "--web-root", m_root.string()});
        args.insert(args.end(), extra.begin(), extra.end());
        m_pid = start(args);
        // Listening once a file request is answered.
        wait_until([&] { return !get(web_port, "/").empty(); });
    }
    ~WebServer() {
        stop(m_pid);
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
        std::filesystem::remove(m_root.parent_path() / (m_root.filename().string() + "-secret"),
                                ignored);
    }
    bool running() const { return m_pid > 0; }
    // The secret file's name as seen from the root: one folder up.
    std::string secret() const { return m_root.filename().string() + "-secret"; }

    std::uint16_t port = 0;
    std::uint16_t web_port = 0;

private:
    static void write(const std::filesystem::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    std::filesystem::path m_root;
    pid_t m_pid = -1;
};

bool has_header(const std::string& answer, const std::string& line) {
    const auto end = answer.find("\r\n\r\n");
    return answer.substr(0, end + 2).find("\r\n" + line + "\r\n") != std::string::npos;
}

}  // namespace

TEST(WebIntegration, BrowserAndDesktopPlayersShareARoom) {
    WebServer server;
    ASSERT_TRUE(server.running());
    auto desktop = enet_player(server.port);
    auto browser = web_player(server.web_port);
    desktop->client.connect("0.9", "Ann");
    browser->client.connect("0.9", "Bob");
    const std::vector<LoopbackPlayer*> both = {desktop.get(), browser.get()};
    ASSERT_TRUE(pump(
        both, [&] { return desktop->client.is_connected() && browser->client.is_connected(); }));
    ASSERT_TRUE(desktop->client.create_room("BEACH 1", {}));
    ASSERT_TRUE(pump(both, [&] { return desktop->client.in_room(); }));
    ASSERT_TRUE(browser->client.join_room("BEACH 1"));
    ASSERT_TRUE(pump(both, [&] { return browser->client.in_room() && !desktop->seen.empty(); }));
    EXPECT_EQ(desktop->seen, (std::vector<std::string>{"entered Bob"}));
    browser->client.rpc(7, RpcTarget::others, "fromBrowser", {Value(1)});
    desktop->client.rpc(7, RpcTarget::others, "fromDesktop", {Value(2)});
    ASSERT_TRUE(pump(both, [&] { return desktop->seen.size() == 2 && !browser->seen.empty(); }));
    EXPECT_EQ(desktop->seen.back(), "fromBrowser");
    EXPECT_EQ(browser->seen.back(), "fromDesktop");
}

TEST(WebIntegration, ServesFilesBelowItsRootOnly) {
    WebServer server;
    ASSERT_TRUE(server.running());
    struct Case {
        std::string target;
        std::string status;
        std::string header;  // expected among the answer's headers, if any
    };
    const std::vector<Case> cases = {
        {"/", "200", "Content-Type: text/html; charset=utf-8"},
        {"/index.html?v=3", "200", "Content-Length: 11"},
        {"/fintide.wasm", "200", "Content-Type: application/wasm"},
        {"/sub/a.js", "200", "Content-Type: text/javascript; charset=utf-8"},
        {"/missing.js", "404", ""},
        {"/empty/", "404", ""},  // a folder is never listed
        {"/sub", "404", ""},
        {"/../" + server.secret(), "403", ""},
        {"/sub/../../" + server.secret(), "403", ""},
        {"/%2e%2e/" + server.secret(), "403", ""},
        {"/%2E%2E%2f" + server.secret(), "403", ""},
        {"/sub%2f..%2f..%2f" + server.secret(), "403", ""},
        {"/.hidden", "403", ""},
        {"/bad%zz", "403", ""},
        {"/a%00b", "403", ""},
        {"http://x/../" + server.secret(), "403", ""},
        {"//etc/passwd", "404", ""},  // a path below the root, not the system's
    };
    for (const Case& c : cases) {
        const std::string answer = get(server.web_port, c.target);
        EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 " + c.status) << c.target << "\n" << answer;
        if (!c.header.empty()) {
            EXPECT_TRUE(has_header(answer, c.header)) << c.target << "\n" << answer;
        }
        EXPECT_EQ(answer.find("secret"), std::string::npos) << c.target;
    }
    // The precompressed twin goes to a browser that takes it, the plain file to others.
    const std::string gz = get(server.web_port, "/", "Accept-Encoding: gzip, deflate, br\r\n");
    EXPECT_TRUE(has_header(gz, "Content-Encoding: gzip")) << gz;
    EXPECT_TRUE(has_header(gz, "Content-Type: text/html; charset=utf-8")) << gz;
    EXPECT_EQ(gz.substr(gz.size() - 2), "GZ");
    EXPECT_EQ(http(server.web_port,
                   "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n"
                   "Connection: close\r\n\r\n")
                  .substr(0, 12),
              "HTTP/1.1 405");
    const std::string head = http(
        server.web_port, "HEAD /fintide.wasm HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(has_header(head, "Content-Length: 4")) << head;
    EXPECT_EQ(head.substr(head.size() - 4), "\r\n\r\n");
}

TEST(WebIntegration, AnOversizedWebSocketMessageGetsTheLimitsCode) {
    WebServer server;
    ASSERT_TRUE(server.running());
    auto browser = web_player(server.web_port);
    browser->client.connect("0.9", "Bob");
    ASSERT_TRUE(pump({browser.get()}, [&] { return browser->client.is_connected(); }));
    ValueTable big;  // about 20 KB: over the server's 16 KB, under the wire's maximum
    for (int i = 0; i < 5; ++i) {
        big[fmt::format("k{}", i)] = Value(std::string(4000, 'y'));
    }
    ASSERT_TRUE(browser->client.create_room("BIG", {}));
    ASSERT_TRUE(pump({browser.get()}, [&] { return browser->client.in_room(); }));
    ASSERT_TRUE(browser->client.set_room_properties(big));
    ASSERT_TRUE(pump({browser.get()}, [&] { return !browser->seen.empty(); }));
    EXPECT_EQ(browser->seen.back(),
              fmt::format("disconnected {}", int(ErrorCode::message_too_large)));
}

TEST(WebIntegration, OneAddressLimitCoversBothTransports) {
    // Connects a second are not limited here: this start's readiness probe would spend them.
    WebServer server({"--max-per-address", "2", "--address-connects", "0"});
    ASSERT_TRUE(server.running());
    auto desktop = enet_player(server.port);
    auto first = web_player(server.web_port);
    desktop->client.connect("0.9", "Ann");
    first->client.connect("0.9", "Bob");
    ASSERT_TRUE(pump({desktop.get(), first.get()}, [&] {
        return desktop->client.is_connected() && first->client.is_connected();
    }));
    auto second = web_player(server.web_port);
    second->client.connect("0.9", "Cid");
    ASSERT_TRUE(
        pump({desktop.get(), first.get(), second.get()}, [&] { return !second->seen.empty(); }));
    EXPECT_EQ(second->seen.front(), fmt::format("failed {}", int(ErrorCode::server_full)));
    EXPECT_TRUE(desktop->client.is_connected());
    EXPECT_TRUE(first->client.is_connected());
}

TEST(WebIntegration, ShardsSendBrowserPlayersToTheirRoomsWebPort) {
    WebServer server({"--threads", "2"});
    ASSERT_TRUE(server.running());
    auto a = web_player(server.web_port);
    auto b = web_player(server.web_port);
    a->client.connect("0.9", "Ann");
    b->client.connect("0.9", "Bob");
    ASSERT_TRUE(pump({a.get(), b.get()},
                     [&] { return a->client.is_connected() && b->client.is_connected(); }));
    ASSERT_TRUE(a->client.create_room("ONE", {}));
    ASSERT_TRUE(pump({a.get(), b.get()}, [&] { return a->client.in_room(); }));
    // The first shard holds a room now: the next one is made on the second.
    ASSERT_TRUE(b->client.create_room("TWO", {}));
    ASSERT_TRUE(pump({a.get(), b.get()}, [&] { return b->client.in_room(); }));
    auto c = enet_player(server.port);
    c->client.connect("0.9", "Cid");
    ASSERT_TRUE(pump({b.get(), c.get()}, [&] { return c->client.is_connected(); }));
    ASSERT_TRUE(c->client.join_room("TWO"));
    ASSERT_TRUE(pump({b.get(), c.get()}, [&] { return c->client.in_room() && !b->seen.empty(); }));
    EXPECT_EQ(b->seen, (std::vector<std::string>{"entered Cid"}));
}

TEST(WebIntegration, AnInstalledServerServesThePageInstalledBesideIt) {
    // PREFIX/bin/fintide-server and PREFIX/share/fintide/web, as cmake --install lays them out,
    // at a prefix other than the one the build was configured for.
    const auto prefix = std::filesystem::temp_directory_path() /
                        fmt::format("fintide-prefix-{}-{}", ::getpid(), now_ms());
    std::filesystem::create_directories(prefix / "bin");
    std::filesystem::create_directories(prefix / "share/fintide/web");
    std::filesystem::copy_file(server_binary(), prefix / "bin/fintide-server");
    std::ofstream(prefix / "share/fintide/web/index.html") << "<p>installed</p>";
    const std::uint16_t web_port = free_port(SOCK_STREAM);
    const pid_t pid = start(server_args((prefix / "bin/fintide-server").string(), free_port(),
                                        {"--web-port", std::to_string(web_port)}));
    ASSERT_GT(pid, 0);
    std::string answer;
    for (const auto end = now_ms() + 5000; now_ms() < end && answer.empty();) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        answer = get(web_port, "/");
    }
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    std::filesystem::remove_all(prefix);
    EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 200") << answer;
    EXPECT_NE(answer.find("<p>installed</p>"), std::string::npos) << answer;
}
