#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "service/server/directory.h"
#include "service/server/redis_url.h"

struct redisContext;
struct redisReply;

namespace fintide::net {

// The directory of several server processes, kept in Redis. Reads come from a copy in memory
// that a thread of its own refreshes whenever any server publishes a change (and checks on
// every heartbeat); writes go to Redis from that thread, so a shard never waits on Redis,
// except a new room's name claim, which waits for its one atomic answer (bounded). Every
// server registers with a time-to-live: a server that dies leaves with its rooms once it
// expires. What this process holds is kept here too and written again whenever Redis comes
// back or forgot it.
class RedisDirectory final : public Directory {
public:
    struct Options {
        RedisUrl url;
        std::int64_t heartbeat_ms = 1000;
        std::int64_t ttl_ms = 3000;         // a server silent this long has gone
        std::int64_t claim_wait_ms = 1000;  // a name claim's answer, at most
        std::string prefix = "fintide:";    // of every key and the change channel
        // Called once when Redis goes away and once when it is back (the directory thread).
        std::function<void(const std::string&)> log;
    };
    explicit RedisDirectory(Options options);
    // Takes this process's servers and rooms out of the directory at once, then stops.
    ~RedisDirectory() override;
    RedisDirectory(const RedisDirectory&) = delete;
    RedisDirectory& operator=(const RedisDirectory&) = delete;

    // Waits up to `wait_ms` for the first copy of the directory; false if Redis did not
    // answer by then (the directory keeps trying).
    bool wait_ready(std::int64_t wait_ms);

    bool claim(const std::string& version, DirectoryEntry entry) override;
    void update(const std::string& version, const DirectoryEntry& entry) override;
    void release(const std::string& version, const std::string& name) override;
    std::optional<DirectoryEntry> find(const std::string& version,
                                       const std::string& name) const override;
    std::vector<DirectoryEntry> list(const std::string& version) const override;
    void set_players_online(const std::string& server_id, const std::string& version,
                            std::uint32_t count) override;
    std::uint32_t players_online(const std::string& version) const override;
    std::uint32_t room_count(const std::string& version) const override;
    std::uint64_t revision(const std::string& version) const override;
    void add_server(const std::string& server_id, ServerAddress address) override;
    std::optional<ServerAddress> server_address(const std::string& server_id) const override;
    std::string place_room(const std::string& asking) const override;
    bool adopt(const std::string& version, const std::string& name,
               const std::string& server_id) override;
    void release_pending(const std::string& version, const std::string& name) override;
    std::string unavailable() const override;

private:
    struct View {  // one game version as Redis last showed it
        std::map<std::string, DirectoryEntry> rooms;
        std::map<std::string, std::uint32_t> online;  // by server id
        std::map<std::string, std::string> raw;       // what Redis held, to see changes
    };
    struct Claim;
    using Job = std::function<bool(redisContext&)>;  // false: the connection failed

    void run();
    // The steps of run(), on the directory's thread.
    redisContext* connect_and_sync();  // null: down, and said why
    void wait_to_retry();
    void mark_up(bool was_down);
    bool serve_once(redisContext& ctx, std::int64_t& next_heartbeat);  // false: connection lost
    std::deque<Job> wait_for_jobs(std::int64_t until_ms, bool& want_refresh);
    bool beat(redisContext& ctx, bool& want_refresh);  // the heartbeat, and a look at P:rev
    void leave(redisContext& ctx);
    void listen();
    bool connect(redisContext*& ctx, std::string& error) const;
    bool sync_all(redisContext& ctx);
    bool sync_server(redisContext& ctx, const std::string& server_id);
    bool heartbeat(redisContext& ctx);
    bool refresh(redisContext& ctx);
    void set_down(const std::string& reason);
    void push(Job job);
    bool alive(const std::string& server_id) const;  // m_mutex held
    bool own_server(const std::string& server_id) const;
    // The entries of `version`: Redis's copy for other servers, ours for our own. m_mutex held.
    std::map<std::string, DirectoryEntry> merged(const std::string& version) const;
    void bump(const std::string& version);  // m_mutex held

    Options m_options;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_refresh = true;
    std::atomic<bool> m_stop{false};
    bool m_ready = false;
    std::condition_variable m_ready_cv;
    std::string m_down = "the lobby's directory is not reached yet";  // empty: it is
    bool m_down_logged = false;
    std::atomic<int> m_listener_fd{-1};

    // Redis's copy.
    std::map<std::string, View> m_views;
    std::map<std::string, ServerAddress> m_alive;  // other servers
    std::string m_redis_revision;
    // This process's own state, written again whenever Redis lost it.
    std::map<std::string, ServerAddress> m_servers;
    std::map<std::string, std::map<std::string, DirectoryEntry>> m_rooms;   // held here
    std::map<std::string, std::map<std::string, DirectoryEntry>> m_placed;  // pending elsewhere
    std::map<std::string, std::map<std::string, std::uint32_t>> m_online;   // version, server
    std::map<std::string, std::uint64_t> m_revisions;
    std::uint64_t m_changes = 0;

    std::thread m_thread;
    std::thread m_listener;
};

}  // namespace fintide::net
