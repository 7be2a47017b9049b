#include "service/server/redis_directory.h"

#include <hiredis/hiredis.h>
#include <sys/socket.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <future>

#include <fmt/format.h>

#include "service/protocol/byte_stream.h"
#include "service/protocol/limits.h"
#include "service/protocol/value_codec.h"

namespace fintide::net {

namespace {

// Keys (P: the prefix): P:servers set of server ids; P:alive:ID "host\nport" with a TTL;
// P:versions set; P:rooms:VERSION hash name -> entry; P:online:VERSION hash id -> count;
// P:held:ID set of the rooms ID holds ("LEN:VERSIONNAME"); P:created, P:rev counters;
// changes are published on P:changes. An entry is "ID\nSTATE\nCREATED\nREST", STATE p
// (pending) or l (live), REST the binary part only the servers read.

// Claims ARGV[2] in rooms KEYS[1] for server ARGV[3] in state ARGV[4]; a live claim by the
// server a pending entry was placed on adopts it. Returns the creation number, or 0.
constexpr const char* claim_script = R"(
local P = ARGV[1]
local cur = redis.call('HGET', KEYS[1], ARGV[2])
local created
if cur then
  local s, st, c = string.match(cur, '^([^\n]*)\n([^\n]*)\n([^\n]*)\n')
  if not (ARGV[4] == 'l' and st == 'p' and s == ARGV[3]) then return 0 end
  created = c
else
  created = tostring(redis.call('INCR', P .. 'created'))
end
redis.call('HSET', KEYS[1], ARGV[2], ARGV[3] .. '\n' .. ARGV[4] .. '\n' .. created .. '\n' .. ARGV[5])
redis.call('SADD', P .. 'held:' .. ARGV[3], ARGV[6])
redis.call('SADD', P .. 'versions', ARGV[7])
redis.call('INCR', P .. 'rev')
redis.call('PUBLISH', P .. 'changes', ARGV[7])
return tonumber(created)
)";

// Replaces the REST of an entry ARGV[3] holds live.
constexpr const char* update_script = R"(
local P = ARGV[1]
local cur = redis.call('HGET', KEYS[1], ARGV[2])
if not cur then return 0 end
local s, st, c = string.match(cur, '^([^\n]*)\n([^\n]*)\n([^\n]*)\n')
if s ~= ARGV[3] or st ~= 'l' then return 0 end
redis.call('HSET', KEYS[1], ARGV[2], s .. '\n' .. st .. '\n' .. c .. '\n' .. ARGV[4])
redis.call('INCR', P .. 'rev')
redis.call('PUBLISH', P .. 'changes', ARGV[6])
return 1
)";

// Removes an entry held by ARGV[3]; with ARGV[4] == 'p' only while it is still pending.
constexpr const char* release_script = R"(
local P = ARGV[1]
local cur = redis.call('HGET', KEYS[1], ARGV[2])
if not cur then return 0 end
local s, st = string.match(cur, '^([^\n]*)\n([^\n]*)\n')
if s ~= ARGV[3] or (ARGV[4] == 'p' and st ~= 'p') then return 0 end
redis.call('HDEL', KEYS[1], ARGV[2])
redis.call('SREM', P .. 'held:' .. ARGV[3], ARGV[5])
redis.call('INCR', P .. 'rev')
redis.call('PUBLISH', P .. 'changes', ARGV[6])
return 1
)";

// Sets server ARGV[2]'s player count for version ARGV[4] in hash KEYS[1]. A count of '0' removes
// the field instead; Redis drops a hash with no fields, so the sweep can then see that nobody is
// online for the version.
constexpr const char* online_script = R"(
local P = ARGV[1]
if ARGV[3] == '0' then
  redis.call('HDEL', KEYS[1], ARGV[2])
else
  redis.call('HSET', KEYS[1], ARGV[2], ARGV[3])
  redis.call('SADD', P .. 'versions', ARGV[4])
end
redis.call('INCR', P .. 'rev')
redis.call('PUBLISH', P .. 'changes', ARGV[4])
return 1
)";

// Renews server ARGV[2]'s registration; returns 0 when Redis had forgotten it.
constexpr const char* heartbeat_script = R"(
local P = ARGV[1]
local key = P .. 'alive:' .. ARGV[2]
local had = redis.call('EXISTS', key)
redis.call('SET', key, ARGV[3], 'PX', ARGV[4])
redis.call('SADD', P .. 'servers', ARGV[2])
if had == 0 then
  redis.call('INCR', P .. 'rev')
  redis.call('PUBLISH', P .. 'changes', '')
end
return had
)";

// Takes out every server whose registration expired (or, with ARGV[2], that one at once),
// with its rooms and counts; forgets versions nothing uses.
constexpr const char* sweep_script = R"(
local P = ARGV[1]
local gone = 0
local versions = redis.call('SMEMBERS', P .. 'versions')
for _, id in ipairs(redis.call('SMEMBERS', P .. 'servers')) do
  if id == ARGV[2] then redis.call('DEL', P .. 'alive:' .. id) end
  if redis.call('EXISTS', P .. 'alive:' .. id) == 0 then
    for _, m in ipairs(redis.call('SMEMBERS', P .. 'held:' .. id)) do
      local colon = string.find(m, ':', 1, true)
      if colon then
        local len = tonumber(string.sub(m, 1, colon - 1)) or 0
        local v = string.sub(m, colon + 1, colon + len)
        local name = string.sub(m, colon + len + 1)
        local cur = redis.call('HGET', P .. 'rooms:' .. v, name)
        if cur and string.sub(cur, 1, #id + 1) == id .. '\n' then
          redis.call('HDEL', P .. 'rooms:' .. v, name)
        end
      end
    end
    redis.call('DEL', P .. 'held:' .. id)
    for _, v in ipairs(versions) do redis.call('HDEL', P .. 'online:' .. v, id) end
    redis.call('SREM', P .. 'servers', id)
    gone = gone + 1
  end
end
for _, v in ipairs(versions) do
  if redis.call('EXISTS', P .. 'rooms:' .. v) == 0 and redis.call('EXISTS', P .. 'online:' .. v) == 0 then
    redis.call('SREM', P .. 'versions', v)
  end
end
if gone > 0 then
  redis.call('INCR', P .. 'rev')
  redis.call('PUBLISH', P .. 'changes', '')
end
return gone
)";

// Everything the servers read, in one answer: {rev, {id, address, ...}, version, {rooms},
// {online}, version, ...}.
constexpr const char* snapshot_script = R"(
local P = ARGV[1]
local out = {redis.call('GET', P .. 'rev') or '0'}
local servers = {}
for _, id in ipairs(redis.call('SMEMBERS', P .. 'servers')) do
  local a = redis.call('GET', P .. 'alive:' .. id)
  if a then table.insert(servers, id); table.insert(servers, a) end
end
table.insert(out, servers)
for _, v in ipairs(redis.call('SMEMBERS', P .. 'versions')) do
  table.insert(out, v)
  table.insert(out, redis.call('HGETALL', P .. 'rooms:' .. v))
  table.insert(out, redis.call('HGETALL', P .. 'online:' .. v))
end
return out
)";

using Reply = std::unique_ptr<redisReply, void (*)(void*)>;

// Sends one command and waits; null means the connection failed, while an error from Redis comes
// back as a reply. Lengths go along with the pointers because entries carry binary data that may
// hold zero bytes.
Reply command(redisContext& ctx, const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    std::vector<std::size_t> lens;
    for (const auto& a : args) {
        argv.push_back(a.data());
        lens.push_back(a.size());
    }
    void* r = redisCommandArgv(&ctx, static_cast<int>(argv.size()), argv.data(), lens.data());
    return Reply(static_cast<redisReply*>(r), freeReplyObject);
}

// A script's answer; null when the connection failed. An error reply is not a failed
// connection: the caller sees a reply of type REDIS_REPLY_ERROR.
Reply eval(redisContext& ctx, const char* script, const std::string& key,
           const std::vector<std::string>& args) {
    // EVAL takes the script, the number of keys, the keys, then the arguments, so args[0] is
    // ARGV[1] in the script with or without a key.
    std::vector<std::string> all{"EVAL", script, key.empty() ? "0" : "1"};
    if (!key.empty()) {
        all.push_back(key);
    }
    all.insert(all.end(), args.begin(), args.end());
    return command(ctx, all);
}

// The length prefix lets the sweep split the pair again whatever characters it holds: version
// "1.2" and name "a:b" give "3:1.2a:b", where the first colon ends the length, the next 3 bytes
// are the version and the rest is the name.
std::string held_member(const std::string& version, const std::string& name) {
    return fmt::format("{}:{}{}", version.size(), version, name);
}

// Must mirror decode_entry(), field by field. The flag byte has open as bit 0 and visible as bit
// 1: an open, hidden room gives 1, an open, visible one 3. Name, server, state and creation number
// are left out, as the hash field and the lines before REST carry them.
std::string encode_rest(const DirectoryEntry& e) {
    ByteWriter w;
    w.u16(e.players);
    w.u8(e.max_players);
    w.u8(static_cast<std::uint8_t>((e.open ? 1 : 0) | (e.visible ? 2 : 0)));
    write_table(w, e.lobby_properties);
    const auto& b = w.bytes();
    return std::string(b.begin(), b.end());
}

std::string_view text(const redisReply* r) {
    return std::string_view(r->str, r->len);
}

bool is_string(const redisReply* r) {
    return r && (r->type == REDIS_REPLY_STRING || r->type == REDIS_REPLY_STATUS) &&
           r->str != nullptr;
}

// Accepts only a decimal number that fills the whole text and fits 64 bits: "42" passes, while
// "42x", an empty text and an overflowing number give false.
bool to_u64(std::string_view s, std::uint64_t& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc{} && p == s.data() + s.size();
}

// Redis's copy is outside input: anything malformed is skipped, never trusted.
std::optional<DirectoryEntry> decode_entry(const std::string& name, std::string_view value) {
    DirectoryEntry e;
    e.name = name;
    // Cuts off three newline-ended fields and searches no further, as the binary rest may hold
    // newlines too. For "srv\nl\n42\n" the fields are "srv", "l" and "42", and `at` ends at 9, the
    // first byte of REST.
    std::size_t at = 0;
    std::string_view fields[3];
    for (auto& f : fields) {
        const auto nl = value.find('\n', at);
        if (nl == std::string_view::npos) {
            return std::nullopt;
        }
        f = value.substr(at, nl - at);
        at = nl + 1;
    }
    if (fields[0].empty() || fields[0].size() > max_name_bytes ||
        (fields[1] != "p" && fields[1] != "l") || !to_u64(fields[2], e.created)) {
        return std::nullopt;
    }
    e.server_id = std::string(fields[0]);
    e.pending = fields[1] == "p";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(value.data() + at);
    ByteReader r(std::span(bytes, value.size() - at));
    e.players = r.u16();
    e.max_players = r.u8();
    const std::uint8_t flags = r.u8();
    e.open = (flags & 1) != 0;
    e.visible = (flags & 2) != 0;
    auto table = read_table(r);
    if (!r.ok() || !table) {
        return std::nullopt;
    }
    e.lobby_properties = std::move(*table);
    return e;
}

// "HOST\nPORT", and "\nWEB_PORT" when the server takes WebSocket clients.
std::string encode_address(const ServerAddress& address) {
    if (address.web_port == 0) {
        return fmt::format("{}\n{}", address.host, address.port);
    }
    return fmt::format("{}\n{}\n{}", address.host, address.port, address.web_port);
}

std::optional<ServerAddress> decode_address(std::string_view value) {
    const auto nl = value.find('\n');
    if (nl == std::string_view::npos || nl > max_name_bytes) {
        return std::nullopt;
    }
    std::string_view ports = value.substr(nl + 1);
    const auto second = ports.find('\n');
    std::uint64_t port = 0;
    std::uint64_t web_port = 0;
    if (!to_u64(ports.substr(0, second), port) || port == 0 || port > 65535) {
        return std::nullopt;
    }
    if (second != std::string_view::npos &&
        (!to_u64(ports.substr(second + 1), web_port) || web_port == 0 || web_port > 65535)) {
        return std::nullopt;
    }
    return ServerAddress{std::string(value.substr(0, nl)), static_cast<std::uint16_t>(port),
                         static_cast<std::uint16_t>(web_port)};
}

std::int64_t steady_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Shared between the caller waiting in claim() and the queued job, so a job that runs after the
// caller gave up still has a promise to fulfil.
struct RedisDirectory::Claim {
    std::promise<std::uint64_t> answer;  // the creation number, 0 when taken
};

// Two threads, because a subscribed connection no longer takes ordinary commands: run() issues
// those, listen() only waits for change messages.
RedisDirectory::RedisDirectory(Options options) : m_options(std::move(options)) {
    m_thread = std::thread([this] { run(); });
    m_listener = std::thread([this] { listen(); });
}

RedisDirectory::~RedisDirectory() {
    {
        // Set under the mutex, so run() can't test its wait condition just before the flag changes
        // and then sleep through the notify.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (const int fd = m_listener_fd.load(); fd >= 0) {
        ::shutdown(fd, SHUT_RDWR);  // wakes the listener's blocking read
    }
    m_thread.join();
    m_listener.join();
}

// Blocks until run() has connected, registered this process's servers and loaded a first snapshot,
// or until wait_ms has passed; the result tells which.
bool RedisDirectory::wait_ready(std::int64_t wait_ms) {
    std::unique_lock lock(m_mutex);
    return m_ready_cv.wait_for(lock, std::chrono::milliseconds(wait_ms), [&] { return m_ready; });
}

// Opens a connection, logs in and selects the database. On failure `ctx` is null and `error` says
// why, which run() relies on to tell a failed connect from a failure in a later step. The
// timeouts, half a second to connect and one second for each later read or write, keep a silent
// server from blocking the thread for good.
bool RedisDirectory::connect(redisContext*& ctx, std::string& error) const {
    const timeval tv{0, 500'000};
    ctx = redisConnectWithTimeout(m_options.url.host.c_str(), m_options.url.port, tv);
    if (!ctx || ctx->err) {
        error = ctx ? ctx->errstr : "out of memory";
        if (ctx) {
            redisFree(ctx);
            ctx = nullptr;
        }
        return false;
    }
    const timeval io{1, 0};
    redisSetTimeout(ctx, io);
    auto check = [&](Reply r) {
        if (!r || r->type == REDIS_REPLY_ERROR) {
            error = r ? std::string(text(r.get())) : std::string(ctx->errstr);
            return false;
        }
        return true;
    };
    const RedisUrl& u = m_options.url;
    if (!u.password.empty() &&
        !check(u.user.empty() ? command(*ctx, {"AUTH", u.password})
                              : command(*ctx, {"AUTH", u.user, u.password}))) {
        redisFree(ctx);
        ctx = nullptr;
        return false;
    }
    if (u.db != 0 && !check(command(*ctx, {"SELECT", std::to_string(u.db)}))) {
        redisFree(ctx);
        ctx = nullptr;
        return false;
    }
    return true;
}

void RedisDirectory::set_down(const std::string& reason) {
    bool first = false;
    {
        std::lock_guard lock(m_mutex);
        first = !m_down_logged;
        m_down_logged = true;
        m_down = "the lobby's directory is out of reach; rooms in play go on";
    }
    if (first && m_options.log) {
        m_options.log(
            fmt::format("directory {} unreachable ({}); running rooms go on, new rooms "
                        "and lobby lists are refused until it is back",
                        m_options.url.masked(), reason));
    }
}

// Each pass is one connection: connect and write this process's state again, serve until the
// connection fails, then wait a heartbeat and try again.
void RedisDirectory::run() {
    bool was_down = false;
    while (!m_stop) {
        redisContext* ctx = connect_and_sync();
        if (!ctx) {
            was_down = true;
            wait_to_retry();
            continue;
        }
        std::int64_t next_heartbeat = steady_ms() + m_options.heartbeat_ms;
        mark_up(was_down);
        was_down = false;
        bool ok = true;
        do {
            ok = serve_once(*ctx, next_heartbeat);
        } while (ok && !m_stop);
        if (ok) {
            leave(*ctx);
            redisFree(ctx);
            return;
        }
        const std::string error = ctx->err ? ctx->errstr : "bad reply";
        redisFree(ctx);
        set_down(error);
        was_down = true;
    }
}

redisContext* RedisDirectory::connect_and_sync() {
    redisContext* ctx = nullptr;
    std::string error;
    if (connect(ctx, error) && sync_all(*ctx) && heartbeat(*ctx) && refresh(*ctx)) {
        return ctx;
    }
    if (ctx) {
        error = ctx->errstr;
        redisFree(ctx);
    }
    set_down(error);
    return nullptr;
}

void RedisDirectory::wait_to_retry() {
    std::unique_lock lock(m_mutex);
    m_jobs.clear();  // what they wrote is written again by sync_all
    m_wake.wait_for(lock, std::chrono::milliseconds(m_options.heartbeat_ms),
                    [&] { return m_stop.load(); });
}

void RedisDirectory::mark_up(bool was_down) {
    std::size_t rooms = 0;
    {
        std::lock_guard lock(m_mutex);
        m_down.clear();
        m_down_logged = false;
        m_ready = true;
        for (const auto& [v, r] : m_rooms) {
            rooms += r.size();
        }
    }
    m_ready_cv.notify_all();
    if (was_down && m_options.log) {
        m_options.log(fmt::format("directory {} is back; registered again with {} rooms",
                                  m_options.url.masked(), rooms));
    }
}

bool RedisDirectory::serve_once(redisContext& ctx, std::int64_t& next_heartbeat) {
    bool want_refresh = false;
    std::deque<Job> jobs = wait_for_jobs(next_heartbeat, want_refresh);
    bool ok = true;
    for (auto& job : jobs) {
        ok = ok && job(ctx);
    }
    if (ok && steady_ms() >= next_heartbeat) {
        next_heartbeat = steady_ms() + m_options.heartbeat_ms;
        ok = beat(ctx, want_refresh);
    }
    if (ok && want_refresh) {
        ok = refresh(ctx);
    }
    return ok;
}

std::deque<RedisDirectory::Job> RedisDirectory::wait_for_jobs(std::int64_t until_ms,
                                                              bool& want_refresh) {
    std::deque<Job> jobs;
    std::unique_lock lock(m_mutex);
    const auto wait = std::max<std::int64_t>(0, until_ms - steady_ms());
    m_wake.wait_for(lock, std::chrono::milliseconds(wait),
                    [&] { return m_stop || !m_jobs.empty() || m_refresh; });
    jobs.swap(m_jobs);
    want_refresh = m_refresh;
    m_refresh = false;
    return jobs;
}

bool RedisDirectory::beat(redisContext& ctx, bool& want_refresh) {
    if (!heartbeat(ctx)) {
        return false;
    }
    // A missed change message is caught here, at the latest.
    Reply r = command(ctx, {"GET", m_options.prefix + "rev"});
    std::lock_guard lock(m_mutex);
    want_refresh =
        want_refresh || (r && (!is_string(r.get()) || text(r.get()) != m_redis_revision));
    return r != nullptr;
}

// Leaving: what is still queued (the rooms closed on the way out), then this process's
// servers, at once rather than at their TTL.
void RedisDirectory::leave(redisContext& ctx) {
    std::deque<Job> jobs;
    {
        std::lock_guard lock(m_mutex);
        jobs.swap(m_jobs);
    }
    for (auto& job : jobs) {
        if (!job(ctx)) {
            break;
        }
    }
    std::vector<std::string> ids;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [id, a] : m_servers) {
            ids.push_back(id);
        }
    }
    for (const auto& id : ids) {
        if (!eval(ctx, sweep_script, "", {m_options.prefix, id})) {
            break;
        }
    }
}

// Body of the subscriber thread. It ignores what a message says, only sets m_refresh and wakes
// run(), so a burst of messages can end in a single refresh. When the connection ends it starts
// over with a new one.
void RedisDirectory::listen() {
    while (!m_stop) {
        redisContext* ctx = nullptr;
        std::string error;
        if (!connect(ctx, error)) {
            for (int i = 0; i < 10 && !m_stop; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            continue;
        }
        Reply sub = command(*ctx, {"SUBSCRIBE", m_options.prefix + "changes"});
        // From here reads block until a message comes; the destructor shuts the socket.
        redisSetTimeout(ctx, timeval{0, 0});
        // Stored before m_stop is tested below, while the destructor sets m_stop before it reads
        // the descriptor. In any interleaving either the destructor finds the socket to shut or
        // this loop sees the flag, so a blocked read doesn't hold up the join.
        m_listener_fd = ctx->fd;
        while (sub && !m_stop) {
            void* raw = nullptr;
            if (redisGetReply(ctx, &raw) != REDIS_OK) {
                break;
            }
            Reply message(static_cast<redisReply*>(raw), freeReplyObject);
            {
                std::lock_guard lock(m_mutex);
                m_refresh = true;
            }
            m_wake.notify_all();
        }
        // Cleared before redisFree() closes the socket, as the system may give the same number to
        // another descriptor.
        m_listener_fd = -1;
        redisFree(ctx);
        {
            std::lock_guard lock(m_mutex);
            m_refresh = true;  // changes may have been missed while the listener was away
        }
        for (int i = 0; i < 2 && !m_stop; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
}

bool RedisDirectory::sync_all(redisContext& ctx) {
    std::vector<std::string> ids;
    std::vector<std::pair<std::string, std::string>> online;  // version, server
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [id, a] : m_servers) {
            ids.push_back(id);
        }
    }
    for (const auto& id : ids) {
        if (!sync_server(ctx, id)) {
            return false;
        }
    }
    return true;
}

// Writes again all that server `id` holds: its registration, rooms and counts.
bool RedisDirectory::sync_server(redisContext& ctx, const std::string& id) {
    std::vector<std::tuple<std::string, DirectoryEntry>> rooms;
    std::vector<std::pair<std::string, std::uint32_t>> online;
    ServerAddress address;
    {
        std::lock_guard lock(m_mutex);
        address = m_servers[id];
        for (const auto& [v, byname] : m_rooms) {
            for (const auto& [n, e] : byname) {
                if (e.server_id == id) {
                    rooms.emplace_back(v, e);
                }
            }
        }
        for (const auto& [v, byserver] : m_online) {
            if (auto it = byserver.find(id); it != byserver.end()) {
                online.emplace_back(v, it->second);
            }
        }
    }
    const std::string& P = m_options.prefix;
    Reply hb = eval(ctx, heartbeat_script, "",
                    {P, id, encode_address(address), std::to_string(m_options.ttl_ms)});
    if (!hb) {
        return false;
    }
    for (const auto& [v, e] : rooms) {
        // A live claim; one that finds the name taken meanwhile by another server (this one
        // was gone too long) leaves that room out of the lobby: its players play on.
        Reply r = eval(ctx, claim_script, P + "rooms:" + v,
                       {P, e.name, id, "l", encode_rest(e), held_member(v, e.name), v});
        if (!r) {
            return false;
        }
    }
    for (const auto& [v, n] : online) {
        if (!eval(ctx, online_script, P + "online:" + v, {P, id, std::to_string(n), v})) {
            return false;
        }
    }
    return true;
}

bool RedisDirectory::heartbeat(redisContext& ctx) {
    std::vector<std::pair<std::string, ServerAddress>> servers;
    {
        std::lock_guard lock(m_mutex);
        servers.assign(m_servers.begin(), m_servers.end());
    }
    const std::string& P = m_options.prefix;
    for (const auto& [id, address] : servers) {
        Reply r = eval(ctx, heartbeat_script, "",
                       {P, id, encode_address(address), std::to_string(m_options.ttl_ms)});
        if (!r) {
            return false;
        }
        // Forgotten (Redis restarted empty, or this process stalled past its TTL).
        if (r->type == REDIS_REPLY_INTEGER && r->integer == 0 && !sync_server(ctx, id)) {
            return false;
        }
    }
    return eval(ctx, sweep_script, "", {P, ""}) != nullptr;
}

bool RedisDirectory::refresh(redisContext& ctx) {
    Reply r = eval(ctx, snapshot_script, "", {m_options.prefix});
    if (!r) {
        return false;
    }
    if (r->type != REDIS_REPLY_ARRAY || r->elements < 2 || !is_string(r->element[0]) ||
        r->element[1]->type != REDIS_REPLY_ARRAY || r->element[1]->elements % 2 != 0 ||
        (r->elements - 2) % 3 != 0) {
        return true;  // not ours to trust; the next change or heartbeat tries again
    }
    std::map<std::string, ServerAddress> alive;
    const redisReply* servers = r->element[1];
    for (std::size_t i = 0; i + 1 < servers->elements; i += 2) {
        if (!is_string(servers->element[i]) || !is_string(servers->element[i + 1])) {
            continue;
        }
        if (auto a = decode_address(text(servers->element[i + 1]))) {
            alive[std::string(text(servers->element[i]))] = *a;
        }
    }
    std::map<std::string, View> views;
    for (std::size_t i = 2; i + 2 < r->elements; i += 3) {
        const redisReply* name = r->element[i];
        const redisReply* rooms = r->element[i + 1];
        const redisReply* online = r->element[i + 2];
        if (!is_string(name) || name->len > max_name_bytes || rooms->type != REDIS_REPLY_ARRAY ||
            online->type != REDIS_REPLY_ARRAY) {
            continue;
        }
        View& view = views[std::string(text(name))];
        for (std::size_t k = 0; k + 1 < rooms->elements; k += 2) {
            if (!is_string(rooms->element[k]) || !is_string(rooms->element[k + 1]) ||
                rooms->element[k]->len > max_name_bytes) {
                continue;
            }
            std::string room(text(rooms->element[k]));
            if (auto e = decode_entry(room, text(rooms->element[k + 1]))) {
                view.raw[room] = std::string(text(rooms->element[k + 1]));
                view.rooms.emplace(room, std::move(*e));
            }
        }
        for (std::size_t k = 0; k + 1 < online->elements; k += 2) {
            std::uint64_t n = 0;
            if (is_string(online->element[k]) && is_string(online->element[k + 1]) &&
                to_u64(text(online->element[k + 1]), n) && n <= UINT32_MAX) {
                std::string id(text(online->element[k]));
                view.online[id] = static_cast<std::uint32_t>(n);
                view.raw["\n" + id] = std::to_string(n);
            }
        }
    }
    std::lock_guard lock(m_mutex);
    m_redis_revision = std::string(text(r->element[0]));
    const bool servers_changed =
        alive.size() != m_alive.size() ||
        !std::equal(alive.begin(), alive.end(), m_alive.begin(), [](const auto& a, const auto& b) {
            return a.first == b.first && a.second.host == b.second.host &&
                   a.second.port == b.second.port && a.second.web_port == b.second.web_port;
        });
    std::set<std::string> names;
    for (const auto& [v, view] : views) {
        names.insert(v);
    }
    for (const auto& [v, view] : m_views) {
        names.insert(v);
    }
    for (const auto& v : names) {
        auto before = m_views.find(v);
        auto after = views.find(v);
        if (servers_changed || before == m_views.end() || after == views.end() ||
            before->second.raw != after->second.raw) {
            bump(v);
        }
    }
    m_views = std::move(views);
    m_alive = std::move(alive);
    for (const auto& [id, a] : m_servers) {
        m_alive.erase(id);
    }
    return true;
}

// Queues a write for run(). A job returns false only when the connection failed, which makes run()
// reconnect. Jobs run in the order they were pushed; claim() counts on that when it sends a
// release after a claim that may still be queued. It takes m_mutex, so callers must have let go of
// it.
void RedisDirectory::push(Job job) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_down.empty()) {
            return;  // written again when Redis is back
        }
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_all();
}

// The caller holds m_mutex. All versions draw from one counter, so two bumps don't give the same
// number, even for different versions.
void RedisDirectory::bump(const std::string& version) {
    m_revisions[version] = ++m_changes;
}

// True for servers registered here through add_server(). The caller holds m_mutex, as for alive()
// and merged().
bool RedisDirectory::own_server(const std::string& server_id) const {
    return m_servers.contains(server_id);
}

// Own servers count as alive without asking Redis, so an outage doesn't hide them; others count
// while the last snapshot lists them.
bool RedisDirectory::alive(const std::string& server_id) const {
    return own_server(server_id) || m_alive.contains(server_id);
}

// Builds one map by name in order of rising precedence: snapshot entries first, then m_placed
// through emplace(), which adds only names still absent, then m_rooms by assignment, which
// replaces whatever is there. If the snapshot shows another process's server holding "duel" live,
// that copy stays and the pending one in m_placed is ignored. The result is a copy, so callers may
// move from it.
std::map<std::string, DirectoryEntry> RedisDirectory::merged(const std::string& version) const {
    std::map<std::string, DirectoryEntry> out;
    if (auto v = m_views.find(version); v != m_views.end()) {
        for (const auto& [name, e] : v->second.rooms) {
            if (!own_server(e.server_id) && alive(e.server_id)) {
                out.emplace(name, e);
            }
        }
    }
    // A room placed elsewhere is that server's once Redis shows it adopted.
    if (auto v = m_placed.find(version); v != m_placed.end()) {
        for (const auto& [name, e] : v->second) {
            out.emplace(name, e);
        }
    }
    if (auto v = m_rooms.find(version); v != m_rooms.end()) {
        for (const auto& [name, e] : v->second) {
            out[name] = e;
        }
    }
    return out;
}

// Reserves a name in two steps: a local check refuses names known to be taken, then the claim
// script decides among all processes. The caller blocks for up to claim_wait_ms with the mutex
// released, since run() needs it to fetch the job. Nothing is stored locally until Redis has
// agreed, so a refusal leaves no local entry to undo.
bool RedisDirectory::claim(const std::string& version, DirectoryEntry entry) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_down.empty()) {
            return false;
        }
        const auto rooms = merged(version);
        // A taken name still passes when a live claim meets a pending entry placed on the same
        // server; this is how adopt() gets through.
        if (auto it = rooms.find(entry.name);
            it != rooms.end() &&
            !(it->second.pending && !entry.pending && it->second.server_id == entry.server_id)) {
            return false;
        }
    }
    auto claim = std::make_shared<Claim>();
    auto answer = claim->answer.get_future();
    const std::string P = m_options.prefix;
    push([claim, P, version, entry](redisContext& ctx) {
        Reply r = eval(ctx, claim_script, P + "rooms:" + version,
                       {P, entry.name, entry.server_id, entry.pending ? "p" : "l",
                        encode_rest(entry), held_member(version, entry.name), version});
        // Creation numbers come from INCR, which gives 1 on a new key, so 0 is free to mean
        // refused. An error reply also counts as refused but keeps the connection, as the job's
        // result looks only at null.
        const bool won = r && r->type == REDIS_REPLY_INTEGER && r->integer > 0;
        claim->answer.set_value(won ? static_cast<std::uint64_t>(r->integer) : 0);
        return r != nullptr;
    });
    std::uint64_t created = 0;
    if (answer.wait_for(std::chrono::milliseconds(m_options.claim_wait_ms)) ==
        std::future_status::ready) {
        try {
            created = answer.get();
        } catch (const std::future_error&) {
            return false;  // dropped unasked: Redis went away meanwhile
        }
    } else {
        // No answer in time: the claim may still land; whoever won it, this room is not made,
        // and a name it took is given back.
        push([P, version, entry](redisContext& ctx) {
            return eval(ctx, release_script, P + "rooms:" + version,
                        {P, entry.name, entry.server_id, entry.pending ? "p" : "l",
                         held_member(version, entry.name), version}) != nullptr;
        });
        return false;
    }
    if (created == 0) {
        return false;
    }
    std::lock_guard lock(m_mutex);
    // For an adopted room this is the number the pending entry got, so its place in the list stays
    // the same.
    entry.created = created;
    if (entry.pending) {
        m_placed[version][entry.name] = entry;
    } else {
        m_rooms[version][entry.name] = entry;
    }
    bump(version);
    return true;
}

void RedisDirectory::update(const std::string& version, const DirectoryEntry& entry) {
    {
        std::lock_guard lock(m_mutex);
        auto v = m_rooms.find(version);
        if (v == m_rooms.end()) {
            return;
        }
        auto it = v->second.find(entry.name);
        if (it == v->second.end() || it->second.server_id != entry.server_id) {
            return;  // only the holder describes its room
        }
        // The creation number and the live state don't come from the caller: an entry passed in
        // with created 0 leaves a room created as 17 at 17, so it keeps its place in list().
        const std::uint64_t created = it->second.created;
        it->second = entry;
        it->second.created = created;
        it->second.pending = false;
        bump(version);
    }
    const std::string P = m_options.prefix;
    push([P, version, entry](redisContext& ctx) {
        return eval(ctx, update_script, P + "rooms:" + version,
                    {P, entry.name, entry.server_id, encode_rest(entry), "", version}) != nullptr;
    });
}

// Removes a live room of this process, at once from the local map and then in Redis through a job.
// The holder's id is read before the entry is erased, because the script deletes only what that
// server holds and so leaves a room that another server has since made under the name. An unknown
// name does nothing.
void RedisDirectory::release(const std::string& version, const std::string& name) {
    std::string server;
    {
        std::lock_guard lock(m_mutex);
        auto v = m_rooms.find(version);
        if (v == m_rooms.end() || !v->second.contains(name)) {
            return;
        }
        server = v->second[name].server_id;
        v->second.erase(name);
        if (v->second.empty()) {
            m_rooms.erase(v);
        }
        bump(version);
    }
    const std::string P = m_options.prefix;
    push([P, version, name, server](redisContext& ctx) {
        return eval(ctx, release_script, P + "rooms:" + version,
                    {P, name, server, "l", held_member(version, name), version}) != nullptr;
    });
}

// Looks only in m_placed, so rooms in m_rooms aren't touched. The 'p' passed to the script leaves
// the last word to Redis: if the room was adopted in the meantime, its state there is 'l' and the
// entry stays.
void RedisDirectory::release_pending(const std::string& version, const std::string& name) {
    std::string server;
    {
        std::lock_guard lock(m_mutex);
        auto v = m_placed.find(version);
        if (v == m_placed.end() || !v->second.contains(name)) {
            return;
        }
        server = v->second[name].server_id;
        v->second.erase(name);
        if (v->second.empty()) {
            m_placed.erase(v);
        }
        bump(version);
    }
    const std::string P = m_options.prefix;
    push([P, version, name, server](redisContext& ctx) {
        return eval(ctx, release_script, P + "rooms:" + version,
                    {P, name, server, "p", held_member(version, name), version}) != nullptr;
    });
}

bool RedisDirectory::adopt(const std::string& version, const std::string& name,
                           const std::string& server_id) {
    std::optional<DirectoryEntry> pending;
    {
        std::lock_guard lock(m_mutex);
        auto rooms = merged(version);
        if (auto it = rooms.find(name);
            it != rooms.end() && it->second.pending && it->second.server_id == server_id) {
            pending = it->second;
        }
    }
    if (!pending) {
        return false;
    }
    pending->pending = false;
    return claim(version, *pending);
}

// Returns pending entries as well, so a caller that needs a joinable room has to check `pending`.
std::optional<DirectoryEntry> RedisDirectory::find(const std::string& version,
                                                   const std::string& name) const {
    std::lock_guard lock(m_mutex);
    auto rooms = merged(version);
    auto it = rooms.find(name);
    if (it == rooms.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::vector<DirectoryEntry> RedisDirectory::list(const std::string& version) const {
    std::lock_guard lock(m_mutex);
    std::vector<DirectoryEntry> out;
    // merged() is ordered by name, hence the sort below; it returns a copy, so its entries can be
    // moved out.
    for (auto& [name, e] : merged(version)) {
        if (e.visible && !e.pending) {
            out.push_back(std::move(e));
        }
    }
    std::sort(out.begin(), out.end(), [](const DirectoryEntry& a, const DirectoryEntry& b) {
        return a.created < b.created;
    });
    return out;
}

// An unchanged count stops early, which spares a new revision and a message to every process. A
// change to 0 removes the entry here, and the script does the same in Redis.
void RedisDirectory::set_players_online(const std::string& server_id, const std::string& version,
                                        std::uint32_t count) {
    {
        std::lock_guard lock(m_mutex);
        auto& slot = m_online[version];
        const auto before = slot.contains(server_id) ? slot[server_id] : 0;
        if (before == count) {
            return;
        }
        if (count == 0) {
            slot.erase(server_id);
            if (slot.empty()) {
                m_online.erase(version);
            }
        } else {
            slot[server_id] = count;
        }
        bump(version);
    }
    const std::string P = m_options.prefix;
    push([P, version, server_id, count](redisContext& ctx) {
        return eval(ctx, online_script, P + "online:" + version,
                    {P, server_id, std::to_string(count), version}) != nullptr;
    });
}

// Adds other processes' counts from the snapshot to this process's own in m_online. Own servers
// are skipped in the snapshot, or they would count twice: with a as own server, a snapshot of a=5
// and b=3 and an m_online of a=6, the total is 3 + 6 = 9.
std::uint32_t RedisDirectory::players_online(const std::string& version) const {
    std::lock_guard lock(m_mutex);
    std::uint32_t total = 0;
    if (auto v = m_views.find(version); v != m_views.end()) {
        for (const auto& [id, n] : v->second.online) {
            total += !own_server(id) && alive(id) ? n : 0;
        }
    }
    if (auto v = m_online.find(version); v != m_online.end()) {
        for (const auto& [id, n] : v->second) {
            total += n;
        }
    }
    return total;
}

// Counts hidden rooms too, so the number can be higher than the length of list().
std::uint32_t RedisDirectory::room_count(const std::string& version) const {
    std::lock_guard lock(m_mutex);
    const auto rooms = merged(version);
    return static_cast<std::uint32_t>(std::count_if(
        rooms.begin(), rooms.end(), [](const auto& kv) { return !kv.second.pending; }));
}

std::uint64_t RedisDirectory::revision(const std::string& version) const {
    std::lock_guard lock(m_mutex);
    auto it = m_revisions.find(version);
    return it == m_revisions.end() ? 0 : it->second;
}

void RedisDirectory::add_server(const std::string& server_id, ServerAddress address) {
    {
        std::lock_guard lock(m_mutex);
        m_servers[server_id] = address;
        m_alive.erase(server_id);
    }
    const std::string P = m_options.prefix;
    const auto ttl = std::to_string(m_options.ttl_ms);
    push([P, server_id, address, ttl](redisContext& ctx) {
        return eval(ctx, heartbeat_script, "", {P, server_id, encode_address(address), ttl}) !=
               nullptr;
    });
}

std::optional<ServerAddress> RedisDirectory::server_address(const std::string& server_id) const {
    std::lock_guard lock(m_mutex);
    if (auto it = m_servers.find(server_id); it != m_servers.end()) {
        return it->second;
    }
    if (auto it = m_alive.find(server_id); it != m_alive.end()) {
        return it->second;
    }
    return std::nullopt;
}

// Counts the rooms merged() shows for each known server over all versions and picks the lowest. It
// starts from `asking` and moves only to a strictly lower count: with a=2, b=1, c=1, asking c
// stays on c, while asking a gives b, the first by id. An unregistered `asking` is returned only
// when no server is known.
std::string RedisDirectory::place_room(const std::string& asking) const {
    std::lock_guard lock(m_mutex);
    std::map<std::string, std::uint32_t> load;
    for (const auto& [id, a] : m_servers) {
        load[id] = 0;
    }
    for (const auto& [id, a] : m_alive) {
        load[id] = 0;
    }
    std::set<std::string> versions;
    for (const auto& [v, view] : m_views) {
        versions.insert(v);
    }
    for (const auto* own : {&m_placed, &m_rooms}) {
        for (const auto& [v, rooms] : *own) {
            versions.insert(v);
        }
    }
    for (const auto& v : versions) {
        for (const auto& [name, e] : merged(v)) {
            if (auto it = load.find(e.server_id); it != load.end()) {
                ++it->second;
            }
        }
    }
    auto best = load.find(asking);
    for (auto it = load.begin(); it != load.end(); ++it) {
        if (best == load.end() || it->second < best->second) {
            best = it;
        }
    }
    return best == load.end() ? asking : best->first;
}

// Returns a copy made under the lock, as run() changes the text.
std::string RedisDirectory::unavailable() const {
    std::lock_guard lock(m_mutex);
    return m_down;
}

}  // namespace fintide::net
