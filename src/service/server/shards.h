#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "service/server/directory.h"
#include "service/server/server_config.h"
#include "service/server/server_stats.h"
#include "service/transport/enet_transport.h"

namespace fintide::net {

// The service on several threads: shard i is one ENet host on port `port + i` with its own
// Server, driven by one thread (its own, or one it shares with other shards, never two), so a
// room's logic never needs a lock. The shards share
// only the Directory, which places new rooms on the shard with the fewest and tells clients
// that came in on the wrong port where their room is. Ports rather than one SO_REUSEPORT
// port: the kernel picks a reuseport socket by a hash of the client's address, so a client
// could not be sent to the shard its room lives on.
struct ShardOptions {
    std::string host = "0.0.0.0";  // bind address
    std::uint16_t port = 5055;     // shard i listens on port + i; 0: any free ports
    std::string public_host;       // what redirects name; empty: the host clients came to
    std::size_t shards = 1;
    // The threads the shards are spread over, shard i on thread i % threads; 0: one each.
    // Fewer threads than shards is for more peers on a core than one host holds: one thread
    // services its hosts in turn, where two on one core would wait for each other. Shards
    // with web clients take a thread each.
    std::size_t threads = 0;
    ServerConfig config;  // per shard; server_id gets "/i" appended when there are several
    EnetTimeouts timeouts;
    // Shared by several processes (redis://...); empty: this process's shards share one in
    // memory. With one, every shard registers there, its server id unique to the process.
    std::string directory;
    std::int64_t directory_ttl_ms = 3000;
    // HTTP and WebSocket clients too: shard i on TCP port web_port + i (0: any free ones),
    // serving the files below web_root.
    bool web = false;
    std::uint16_t web_port = 0;
    std::filesystem::path web_root;
};

// Why `threads` cannot carry `shards`, or "" when they can: at most one
// thread a shard, and a thread of its own for each shard with web clients.
std::string shard_layout_error(std::size_t shards, std::size_t threads, bool web);

class ShardSet {
public:
    ShardSet();
    ~ShardSet();
    ShardSet(const ShardSet&) = delete;
    ShardSet& operator=(const ShardSet&) = delete;

    // Binds every shard, then starts their threads; on failure nothing runs and `error` says
    // which port could not be bound.
    bool start(const ShardOptions& options, std::string& error);
    // Each shard tells its clients why and closes them; returns when every thread has ended.
    void stop();

    std::size_t size() const { return m_shards.size(); }
    std::uint16_t port(std::size_t shard) const;
    // The shard's HTTP and WebSocket port; 0 without web clients.
    std::uint16_t web_port(std::size_t shard) const;
    // The sum over shards, as of at most 100 ms ago. Any thread.
    ServerStats stats() const;

private:
    struct Shard;
    // A thread's loop over its shards, until stop().
    void run(const std::vector<Shard*>& shards);
    std::unique_ptr<Directory> m_directory;  // outlives the shards
    std::vector<std::unique_ptr<Shard>> m_shards;
    std::vector<std::thread> m_threads;
    std::atomic<bool> m_stop{false};
};

}  // namespace fintide::net
