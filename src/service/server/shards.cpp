#include "service/server/shards.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "service/server/redis_directory.h"
#include "service/server/server.h"
#include "service/transport/enet_host_group.h"
#include "service/transport/link_router.h"
#include "service/transport/websocket_server.h"

namespace fintide::net {

struct ShardSet::Shard {
    EnetServerHost host;
    std::unique_ptr<WebSocketServerHost> web;  // with web clients only
    std::unique_ptr<LinkRouter> router;        // the server's link when there are two hosts
    std::unique_ptr<Server> server;
    mutable std::mutex stats_mutex;
    ServerStats stats;  // the thread's last snapshot

    void publish() {
        std::lock_guard lock(stats_mutex);
        stats = server->stats();
        stats.transport = host.stats();
        if (web) {
            stats.web = web->stats();
        }
    }

    // One wait for both sockets, then each host's pass: a WebSocket message waits no longer
    // than a datagram. The wait is bounded as the ENet host bounds its own: none while it has
    // datagrams left, and never past the next send tick.
    void service() {
        if (!web) {
            host.service(*server, 5);
            return;
        }
        const std::int64_t now = host.now_ms();
        std::int64_t wait = host.more_waiting() ? 0 : 5;
        if (!server->sends_at_once()) {
            wait = std::clamp<std::int64_t>(server->next_send_ms() - now, 0, wait);
        }
        web->service(*server, now, static_cast<int>(wait));
        host.service(*server, 0);
    }
};

std::string shard_layout_error(std::size_t shards, std::size_t threads, bool web) {
    if (threads > shards) {
        return fmt::format("{} threads for {} shards: at most one thread a shard", threads, shards);
    }
    if (web && threads < shards) {
        return fmt::format(
            "{} threads for {} shards with web clients: each such shard needs a "
            "thread of its own",
            threads, shards);
    }
    return "";
}

ShardSet::ShardSet() = default;

ShardSet::~ShardSet() {
    stop();
}

bool ShardSet::start(const ShardOptions& options, std::string& error) {
    if (!m_shards.empty()) {
        error = "already running";
        return false;
    }
    const std::size_t count = std::max<std::size_t>(options.shards, 1);
    if (options.port != 0 && options.port + count - 1 > 65535) {
        error = fmt::format("{} shards from port {} run past 65535", count, options.port);
        return false;
    }
    std::unique_ptr<Directory> directory;
    if (options.directory.empty()) {
        directory = std::make_unique<MemoryDirectory>();
    } else {
        auto url = parse_redis_url(options.directory, error);
        if (!url) {
            return false;
        }
        RedisDirectory::Options o;
        o.url = *url;
        o.ttl_ms = options.directory_ttl_ms;
        o.heartbeat_ms = std::max<std::int64_t>(100, options.directory_ttl_ms / 3);
        o.log = [](const std::string& line) {
            std::fprintf(stderr, "fintide-server: %s\n", line.c_str());
            std::fflush(stderr);
        };
        auto redis = std::make_unique<RedisDirectory>(std::move(o));
        if (!redis->wait_ready(2000)) {
            std::fprintf(stderr, "fintide-server: directory %s not reached yet; trying on\n",
                         url->masked().c_str());
        }
        directory = std::move(redis);
    }
    const std::size_t threads = options.threads == 0 ? count : options.threads;
    if (std::string why = shard_layout_error(count, threads, options.web); !why.empty()) {
        error = std::move(why);
        return false;
    }
    const bool shared = count > 1 || !options.directory.empty();
    std::vector<std::unique_ptr<Shard>> shards;
    for (std::size_t i = 0; i < count; ++i) {
        auto shard = std::make_unique<Shard>();
        const auto port = static_cast<std::uint16_t>(options.port == 0 ? 0 : options.port + i);
        if (!shard->host.open(options.host, port, options.config.host_limits(), options.timeouts)) {
            error = fmt::format("cannot bind {}:{}", options.host, port);
            return false;
        }
        if (options.web) {
            shard->web = std::make_unique<WebSocketServerHost>();
            WebHostOptions web_options;
            web_options.host = options.host;
            web_options.port =
                static_cast<std::uint16_t>(options.web_port == 0 ? 0 : options.web_port + i);
            web_options.root = options.web_root;
            std::string web_error;
            if (!shard->web->open(web_options, options.config.host_limits(), web_error)) {
                error = fmt::format("cannot listen on {}:{}: {}", options.host, web_options.port,
                                    web_error);
                return false;
            }
            shard->web->watch_readable(shard->host.socket_fd());
            shard->router = std::make_unique<LinkRouter>(shard->host, *shard->web);
        }
        ServerConfig config = options.config;
        if (count > 1) {
            config.server_id = fmt::format("{}/{}", options.config.server_id, i);
        }
        if (shared) {
            directory->add_server(config.server_id,
                                  {options.public_host, shard->host.port(),
                                   shard->web ? shard->web->port() : std::uint16_t{0}});
        }
        ServerLink& link = shard->router ? static_cast<ServerLink&>(*shard->router) : shard->host;
        shard->server = std::make_unique<Server>(config, link, *directory);
        shards.push_back(std::move(shard));
    }
    m_directory = std::move(directory);
    m_shards = std::move(shards);
    m_stop = false;
    for (std::size_t t = 0; t < threads; ++t) {
        std::vector<Shard*> mine;
        for (std::size_t i = t; i < count; i += threads) {
            mine.push_back(m_shards[i].get());
        }
        m_threads.emplace_back([this, mine] { run(mine); });
    }
    return true;
}

void ShardSet::run(const std::vector<Shard*>& shards) {
    EnetHostGroup group;
    for (Shard* s : shards) {
        group.add(s->host, *s->server);
    }
    std::int64_t next_publish = 0;
    while (!m_stop.load(std::memory_order_relaxed)) {
        if (shards.size() == 1) {
            shards.front()->service();
        } else {
            group.service(5);
        }
        if (const std::int64_t now = shards.front()->host.now_ms(); now >= next_publish) {
            for (Shard* s : shards) {
                s->publish();
            }
            next_publish = now + 100;
        }
    }
    for (Shard* s : shards) {
        s->server->shutdown();
        s->host.flush();
        if (s->web) {
            s->web->drain(500);
        }
        s->publish();
    }
}

void ShardSet::stop() {
    m_stop = true;
    for (std::thread& thread : m_threads) {
        thread.join();
    }
    m_threads.clear();
}

std::uint16_t ShardSet::port(std::size_t shard) const {
    return shard < m_shards.size() ? m_shards[shard]->host.port() : 0;
}

std::uint16_t ShardSet::web_port(std::size_t shard) const {
    return shard < m_shards.size() && m_shards[shard]->web ? m_shards[shard]->web->port() : 0;
}

// Locks one shard at a time, so the total mixes snapshots taken at slightly different moments; a
// running shard renews its own about every 100 ms.
ServerStats ShardSet::stats() const {
    ServerStats total;
    for (const auto& shard : m_shards) {
        std::lock_guard lock(shard->stats_mutex);
        total += shard->stats;
    }
    return total;
}

}  // namespace fintide::net
