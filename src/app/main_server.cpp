// fintide-server: the networking service (lobby, rooms, properties, remote calls, objects).
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "service/server/directory.h"
#include "service/server/server.h"
#include "service/transport/enet_transport.h"

namespace {

std::atomic<bool> g_stop{false};
std::atomic<bool> g_stats{false};

extern "C" void on_stop(int) {
    g_stop = true;
}
extern "C" void on_stats(int) {
    g_stats = true;
}

void print_stats(const fintide::net::Server& server, std::int64_t now_ms) {
    std::fprintf(stderr, "fintide-server stats t=%llds %s\n", static_cast<long long>(now_ms / 1000),
                 server.stats().format().c_str());
    std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace fintide::net;
    CLI::App app{"fintide-server: the Fintide networking service"};
    std::string host = "0.0.0.0";
    int port = 5055;
    int stats_every = 0;
    ServerConfig config;
    app.add_option("--host", host, "address to bind")->capture_default_str();
    app.add_option("--port", port, "UDP port")->check(CLI::Range(1, 65535))->capture_default_str();
    app.add_option("--stats", stats_every, "print statistics every N seconds (0: never)")
        ->check(CLI::Range(0, 86400));
    app.add_option("--app-id", config.app_id, "application id clients must present")
        ->capture_default_str();
    app.add_option("--max-clients", config.max_sessions, "connections at most")
        ->check(CLI::Range(1, 4095));
    app.add_option("--max-message-bytes", config.max_message_bytes, "largest message accepted")
        ->check(CLI::Range(64, static_cast<int>(max_message_bytes)));
    app.add_option("--max-rate", config.max_messages_per_second, "messages per second per client")
        ->check(CLI::Range(1, 100000));
    app.add_option("--send-rate", config.send_rate,
                   "send ticks per second; each batches a peer's messages (0: send at once)")
        ->check(CLI::Range(0, 1000))
        ->capture_default_str();
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "fintide-server: %s (see --help)\n", e.what());
        return 2;
    }
    config.max_sessions = std::min<std::size_t>(config.max_sessions, 4095);

    std::signal(SIGINT, on_stop);
    std::signal(SIGTERM, on_stop);
    std::signal(SIGUSR1, on_stats);

    MemoryDirectory directory;
    EnetServerHost link;
    Server server(config, link, directory);
    if (!link.open(host, static_cast<std::uint16_t>(port), config.max_sessions,
                   config.max_message_bytes)) {
        std::fprintf(stderr, "fintide-server: cannot bind %s:%d\n", host.c_str(), port);
        return 1;
    }
    std::fprintf(stderr, "fintide-server: listening on %s:%u (app \"%s\")\n", host.c_str(),
                 link.port(), config.app_id.c_str());
    std::fflush(stderr);

    std::int64_t next_stats = stats_every > 0 ? stats_every * 1000 : -1;
    while (!g_stop) {
        link.service(server, 5);
        const std::int64_t now = link.now_ms();
        if (g_stats.exchange(false)) {
            print_stats(server, now);
        }
        if (next_stats >= 0 && now >= next_stats) {
            print_stats(server, now);
            next_stats += stats_every * 1000;
        }
    }
    server.shutdown();
    link.flush();
    print_stats(server, link.now_ms());
    return 0;
}
