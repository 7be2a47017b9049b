// fintide-server: the networking service (lobby, rooms, properties, remote calls, objects).
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include <fmt/format.h>
#include <toml++/toml.h>
#include <CLI/CLI.hpp>

#include "service/server/redis_url.h"
#include "service/server/shards.h"
#include "service/transport/enet_transport.h"

namespace {

using fintide::net::EnetTimeouts;
using fintide::net::ServerConfig;
using fintide::net::ShardOptions;
using fintide::net::ShardSet;
using Clock = std::chrono::steady_clock;

// The signal handlers do nothing but set these flags, because a handler can interrupt the program
// at any point, where printing or locking is not allowed. The loop in main acts on them.
std::atomic<bool> g_stop{false};
std::atomic<bool> g_stats{false};

extern "C" void on_stop(int) {
    g_stop = true;
}
extern "C" void on_stats(int) {
    g_stats = true;
}

// What the command line asked for; check_flags fills in what it left to the server.
struct ServerFlags {
    std::string host = "0.0.0.0";
    int port = 5055;
    int stats_every = 0;
    ServerConfig config;
    EnetTimeouts timeouts;
    std::string public_host;
    // One shard unless asked: joining a random room does not yet look across shards, so a
    // sharded server splits its players into separate crowds. Big hosts pass --threads, and
    // --shards for more players on a core than one host holds. 0: as the other says.
    int shard_count = 0;
    int threads = 0;
    std::string directory;
    int directory_ttl_ms = 3000;
    std::string settings_file;
    int web_port = 0;
    std::string web_root;
};

void add_listen_flags(CLI::App& app, ServerFlags& f) {
    app.add_option("--host", f.host, "address to bind")->capture_default_str();
    app.add_option("--port", f.port, "UDP port of the first shard; shard i listens on port + i")
        ->check(CLI::Range(1, 65535))
        ->capture_default_str();
    app.add_option("--threads", f.threads,
                   "threads the shards run on, shard i on thread i % N (default: one a shard; "
                   "alone: that many shards too)")
        ->check(CLI::Range(1, 64));
    app.add_option("--shards", f.shard_count,
                   "shards, each one ENet host (at most 4,031 clients) on its own port with its "
                   "own rooms (default: --threads, else 1)")
        ->check(CLI::Range(1, 64));
    app.add_option("--public-host", f.public_host,
                   "host named in redirects to another shard (default: the one clients came to)");
}

void add_directory_flags(CLI::App& app, ServerFlags& f) {
    app.add_option("--directory", f.directory,
                   "shared lobby of several server processes: redis://[:PASSWORD@]HOST:PORT[/DB] "
                   "(default: this process alone)");
    app.add_option("--server-id", f.config.server_id,
                   "this process's name in a shared directory, unique among its servers "
                   "(default: HOST:PORT it is reached on)");
    app.add_option("--directory-ttl-ms", f.directory_ttl_ms,
                   "a server silent in the shared directory this long leaves it with its rooms")
        ->check(CLI::Range(300, 5000))
        ->capture_default_str();
    app.add_option("--settings", f.settings_file,
                   "a settings file; its [server] directory is used unless --directory is given");
}

void add_web_flags(CLI::App& app, ServerFlags& f) {
    app.add_option("--web-port", f.web_port,
                   "TCP port of the first shard's HTTP and WebSocket clients; shard i listens on "
                   "web-port + i (0: none)")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    app.add_option(
        "--web-root", f.web_root,
        "folder of the browser game's files served on --web-port (default: the installed "
        "share/fintide/web beside bin/fintide-server, else " FINTIDE_WEB_ROOT ")");
}

void add_client_limit_flags(CLI::App& app, ServerConfig& config) {
    using fintide::net::max_sessions_per_host;
    app.add_option("--app-id", config.app_id, "application id clients must present")
        ->capture_default_str();
    app.add_option("--max-clients", config.max_sessions, "connections per shard at most")
        ->check(CLI::Range(std::size_t{1}, max_sessions_per_host))
        ->capture_default_str();
    app.add_option("--max-per-address", config.max_connections_per_address,
                   "connections per shard from one address (0: no limit)")
        ->check(CLI::Range(std::size_t{0}, max_sessions_per_host))
        ->capture_default_str();
    app.add_option("--address-rate", config.address_datagrams_per_second,
                   "datagrams per second one address may send; more are dropped (0: no limit)")
        ->check(CLI::Range(0, 10'000'000))
        ->capture_default_str();
    app.add_option("--address-connects", config.address_connects_per_second,
                   "new connections per second from one address after a burst of "
                   "--max-per-address (0: no limit)")
        ->check(CLI::Range(0, 100'000))
        ->capture_default_str();
    app.add_option("--half-open-ms", config.half_open_timeout_ms,
                   "a connect whose handshake has not finished this long frees its slot")
        ->check(CLI::Range(100, 60'000))
        ->capture_default_str();
    app.add_option("--max-message-bytes", config.max_message_bytes,
                   "largest client message accepted; the server's own are at most 64 bytes more")
        ->check(CLI::Range(4096, static_cast<int>(fintide::net::max_message_bytes)))
        ->capture_default_str();
}

void add_room_limit_flags(CLI::App& app, ServerConfig& config) {
    app.add_option("--max-rooms", config.max_rooms, "rooms per shard at most")
        ->check(CLI::Range(1, 1'000'000))
        ->capture_default_str();
    app.add_option("--max-rooms-per-address", config.max_rooms_per_address,
                   "rooms created from one address and not yet closed, per shard")
        ->check(CLI::Range(1, 1'000'000))
        ->capture_default_str();
    app.add_option("--max-room-buffer-bytes", config.max_room_buffer_bytes,
                   "bytes of spawns and buffered calls a room keeps for late joiners")
        ->check(CLI::Range(1024, 1 << 30))
        ->capture_default_str();
    app.add_option("--max-address-buffer-bytes", config.max_address_buffer_bytes,
                   "bytes of spawns and buffered calls kept for what one address sent, per shard")
        ->check(CLI::Range(1024, 1 << 30))
        ->capture_default_str();
    app.add_option("--max-listed-rooms", config.max_listed_rooms, "rooms in the lobby's list")
        ->check(CLI::Range(1, 100'000))
        ->capture_default_str();
}

void add_rate_flags(CLI::App& app, ServerFlags& f) {
    app.add_option("--max-rate", f.config.max_messages_per_second, "messages per second per client")
        ->check(CLI::Range(1, 100000));
    app.add_option("--send-rate", f.config.send_rate,
                   "send ticks per second; each batches a peer's messages (0: send at once)")
        ->check(CLI::Range(0, 1000))
        ->capture_default_str();
    app.add_option("--ping-ms", f.timeouts.ping_interval_ms,
                   "ENet ping after this long without hearing from a client (plus up to a tenth, "
                   "by connection, so that clients that came together do not ping together)")
        ->check(CLI::Range(100, 60000))
        ->capture_default_str();
    app.add_option("--timeout-ms", f.timeouts.timeout_max_ms,
                   "a client whose packets go unanswered this long is dropped")
        ->check(CLI::Range(500, 120000))
        ->capture_default_str();
}

// The exit code when the program ends here: --help (0) or a flag it cannot use (2).
std::optional<int> parse_flags(int argc, char** argv, ServerFlags& f) {
    CLI::App app{"fintide-server: the Fintide networking service"};
    // The order here is the order --help lists them in.
    add_listen_flags(app, f);
    add_directory_flags(app, f);
    add_web_flags(app, f);
    app.add_option("--stats", f.stats_every, "print statistics every N seconds (0: never)")
        ->check(CLI::Range(0, 86400));
    add_client_limit_flags(app, f.config);
    add_room_limit_flags(app, f.config);
    add_rate_flags(app, f);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "fintide-server: %s (see --help)\n", e.what());
        return 2;
    }
    return std::nullopt;
}

// The settings file's [server] directory, unless --directory named one.
bool read_settings_directory(ServerFlags& f) {
    if (f.settings_file.empty() || !f.directory.empty()) {
        return true;
    }
    try {
        const toml::table settings = toml::parse_file(f.settings_file);
        if (const auto* node = settings["server"]["directory"].node()) {
            if (!node->is_string()) {
                std::fprintf(stderr, "fintide-server: %s: [server] directory must be a string\n",
                             f.settings_file.c_str());
                return false;
            }
            f.directory = node->value_or(std::string());
        }
    } catch (const toml::parse_error& e) {
        std::fprintf(stderr, "fintide-server: %s line %u: %s\n", f.settings_file.c_str(),
                     static_cast<unsigned>(e.source().begin.line),
                     std::string(e.description()).c_str());
        return false;
    }
    return true;
}

bool check_directory(ServerFlags& f) {
    if (!f.directory.empty()) {
        std::string error;
        const auto url = fintide::net::parse_redis_url(f.directory, error);
        if (!url) {
            std::fprintf(stderr, "fintide-server: --directory: %s\n", error.c_str());
            return false;
        }
        if (f.config.server_id == "local") {
            f.config.server_id =
                fmt::format("{}:{}", f.public_host.empty() ? f.host : f.public_host, f.port);
        }
    }
    const std::string& id = f.config.server_id;
    if (id.empty() || id.size() > fintide::net::max_name_bytes / 2 ||
        id.find_first_of("\n\r") != std::string::npos) {
        std::fprintf(stderr, "fintide-server: --server-id must be 1 to %zu bytes on one line\n",
                     fintide::net::max_name_bytes / 2);
        return false;
    }
    return true;
}

// Fills in the shard and thread counts left out, and checks the ports they take.
bool check_shard_layout(ServerFlags& f) {
    if (f.shard_count == 0) {
        f.shard_count = f.threads == 0 ? 1 : f.threads;
    }
    if (f.threads == 0) {
        f.threads = f.shard_count;
    }
    if (const std::string why = fintide::net::shard_layout_error(
            std::size_t(f.shard_count), std::size_t(f.threads), f.web_port > 0);
        !why.empty()) {
        std::fprintf(stderr, "fintide-server: %s\n", why.c_str());
        return false;
    }
    if (f.port + f.shard_count - 1 > 65535) {
        std::fprintf(stderr, "fintide-server: %d shards from port %d run past 65535\n",
                     f.shard_count, f.port);
        return false;
    }
    if (f.web_port > 0 && f.web_port + f.shard_count - 1 > 65535) {
        std::fprintf(stderr, "fintide-server: %d shards from web port %d run past 65535\n",
                     f.shard_count, f.web_port);
        return false;
    }
    return true;
}

// The browser game's folder of an installed server: beside its program (PREFIX/bin ->
// PREFIX/share/fintide/web), wherever the prefix was copied to; else the configured prefix's.
std::string default_web_root() {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const auto beside = (program.parent_path() / FINTIDE_WEB_ROOT_FROM_BIN).lexically_normal();
        if (std::filesystem::is_directory(beside, error)) {
            return beside.string();
        }
    }
    return FINTIDE_WEB_ROOT;
}

// A missing --web-root folder is an error; a missing installed one only a warning.
bool choose_web_root(ServerFlags& f) {
    const bool given = !f.web_root.empty();
    if (!given) {
        f.web_root = default_web_root();
    }
    std::error_code fs_error;
    if (f.web_port > 0 && !std::filesystem::is_directory(f.web_root, fs_error)) {
        if (given) {
            std::fprintf(stderr, "fintide-server: --web-root %s is not a folder\n",
                         f.web_root.c_str());
            return false;
        }
        std::fprintf(stderr,
                     "fintide-server: no web folder at %s: file requests get 404 "
                     "(see --web-root)\n",
                     f.web_root.c_str());
    }
    return true;
}

// Each check prints why it fails.
bool check_flags(ServerFlags& f) {
    if (f.public_host.size() > fintide::net::max_name_bytes) {
        std::fprintf(stderr, "fintide-server: --public-host is longer than %zu bytes\n",
                     fintide::net::max_name_bytes);
        return false;
    }
    return read_settings_directory(f) && check_directory(f) && check_shard_layout(f) &&
           choose_web_root(f);
}

ShardOptions shard_options(const ServerFlags& f) {
    ShardOptions options;
    options.host = f.host;
    options.port = static_cast<std::uint16_t>(f.port);
    options.public_host = f.public_host;
    options.shards = static_cast<std::size_t>(f.shard_count);
    options.threads = static_cast<std::size_t>(f.threads);
    options.config = f.config;
    options.timeouts = f.timeouts;
    options.timeouts.timeout_min_ms =
        std::min(f.timeouts.timeout_min_ms, f.timeouts.timeout_max_ms);
    options.directory = f.directory;
    options.directory_ttl_ms = f.directory_ttl_ms;
    options.web = f.web_port > 0;
    options.web_port = static_cast<std::uint16_t>(f.web_port);
    options.web_root = f.web_root;
    return options;
}

// Says where it listens, or why it could not start.
bool start_shards(ShardSet& shards, const ServerFlags& f) {
    std::string error;
    if (!shards.start(shard_options(f), error)) {
        std::fprintf(stderr, "fintide-server: %s\n", error.c_str());
        return false;
    }
    std::fprintf(stderr,
                 "fintide-server: listening on %s:%u-%u, %zu shards on %d threads (app \"%s\")\n",
                 f.host.c_str(), shards.port(0), shards.port(shards.size() - 1), shards.size(),
                 f.threads, f.config.app_id.c_str());
    if (f.web_port > 0) {
        std::fprintf(stderr, "fintide-server: web clients on %s:%u-%u (files from %s)\n",
                     f.host.c_str(), shards.web_port(0), shards.web_port(shards.size() - 1),
                     f.web_root.c_str());
    }
    if (!f.directory.empty()) {
        std::string ignored;
        std::fprintf(stderr, "fintide-server: server \"%s\" in the directory %s\n",
                     f.config.server_id.c_str(),
                     fintide::net::parse_redis_url(f.directory, ignored)->masked().c_str());
    }
    std::fflush(stderr);
    return true;
}

std::int64_t ms_since(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

void print_stats(const ShardSet& shards, std::int64_t now_ms) {
    std::fprintf(stderr, "fintide-server stats t=%llds %s\n", static_cast<long long>(now_ms / 1000),
                 shards.stats().format().c_str());
    std::fflush(stderr);
}

// Until SIGINT or SIGTERM; statistics every `stats_every` seconds (0: never) and on SIGUSR1.
void serve_until_stopped(const ShardSet& shards, int stats_every, Clock::time_point start) {
    std::int64_t next_stats = stats_every > 0 ? stats_every * 1000 : -1;
    while (!g_stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::int64_t now = ms_since(start);
        if (g_stats.exchange(false)) {
            print_stats(shards, now);
        }
        if (next_stats >= 0 && now >= next_stats) {
            print_stats(shards, now);
            next_stats += stats_every * 1000;
        }
    }
}

// The shards' last statistics follow their goodbyes.
void shut_down(ShardSet& shards, Clock::time_point start) {
    shards.stop();
    print_stats(shards, ms_since(start));
}

}  // namespace

int main(int argc, char** argv) {
    ServerFlags flags;
    if (const std::optional<int> exit_code = parse_flags(argc, argv, flags)) {
        return *exit_code;
    }
    if (!check_flags(flags)) {
        return 2;
    }
    std::signal(SIGINT, on_stop);
    std::signal(SIGTERM, on_stop);
    std::signal(SIGUSR1, on_stats);

    ShardSet shards;
    if (!start_shards(shards, flags)) {
        return 1;
    }
    const auto start = Clock::now();
    serve_until_stopped(shards, flags.stats_every, start);
    shut_down(shards, start);
    return 0;
}
