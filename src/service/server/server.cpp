#include "service/server/server.h"

#include <algorithm>

#include <fmt/format.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "service/protocol/limits.h"

namespace fintide::net {
namespace {

// A non-zero seed gives m_tokens the same start on each run, which makes rejoin tokens repeatable;
// zero asks the system for a random one.
std::uint64_t seed_from(std::uint64_t configured) {
    if (configured != 0) {
        return configured;
    }
    std::random_device rd;
    // One draw fills just 32 bits, so the first is shifted up to seed the upper half as well.
    return (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
}

// Replay bytes that must be freed, as counted by drop_replay(), before tick() asks the allocator
// to give memory back. The threshold keeps small removals from paying for a trim each time.
constexpr std::size_t trim_after_bytes = 1024 * 1024;

// Phases of the send tick: one per 5 ms of it, so a tick of 50 ms sends a tenth of the peers
// every 5 ms.
std::uint32_t send_slots(const ServerConfig& config) {
    // A rate of 0 turns batching off in the constructor, so one phase is enough, and the division
    // below is never reached with zero.
    if (config.send_rate == 0) {
        return 1;
    }
    // At 20 sends a second the tick is 50 ms, giving 10 phases. At 2 a second 500 / 5 = 100 is cut
    // to 20, and at 250 a second 4 / 5 = 0 is raised to 1, since the phase count is later a
    // divisor.
    return std::clamp<std::uint32_t>(1000 / config.send_rate / 5, 1, 20);
}

// Merges the lambdas given to std::visit into one object whose call operator is chosen by argument
// type. A message type that no lambda accepts fails to compile, so a new one cannot be forgotten
// in handle().
template <class... Fs>
struct Overload : Fs... {
    using Fs::operator()...;
};
template <class... Fs>
Overload(Fs...) -> Overload<Fs...>;

}  // namespace

// The later initialisers read m_config because the parameter has been moved from by then, so
// m_config has to stay declared before m_outbox and m_tokens. The body measures the encoded cost
// of one player by encoding a JoinedRoom without and with an entry; join_data_bytes() reserves
// that much per free slot.
Server::Server(ServerConfig config, ServerLink& link, Directory& directory)
    : m_config(std::move(config)),
      m_link(link),
      m_directory(directory),
      m_outbox(link, m_config.send_rate > 0, m_config.datagram_bytes, send_slots(m_config)),
      m_tokens(seed_from(m_config.token_seed)) {
    JoinedRoom one;
    const std::size_t none = encode(ServerMessage(one)).size();
    // The longest name makes this the upper bound for a newcomer, who enters with no properties.
    // Properties set later are measured when merge_properties() applies them.
    one.players.push_back({0, std::string(max_name_bytes, 'x'), true, {}});
    m_player_entry_bytes = encode(ServerMessage(one)).size() - none;
}

Server::~Server() = default;

// The key is version and name together, so two game versions can each have a room of the same name
// without meeting.
const Room* Server::room(const std::string& version, const std::string& name) const {
    auto it = m_rooms.find({version, name});
    return it == m_rooms.end() ? nullptr : it->second.get();
}

// Returns nullptr for a peer that was refused at connect or whose session has already ended.
// Callers treat that as normal, because events for such a peer can still arrive.
Server::Session* Server::session(PeerId peer) {
    auto it = m_sessions.find(peer);
    return it == m_sessions.end() ? nullptr : &it->second;
}

// Zero is skipped because it is the token of a RoomSlot that has not been given one, so a rejoin
// with token 0 matches no slot.
std::uint64_t Server::new_token() {
    std::uint64_t t = 0;
    while (t == 0) {
        t = m_tokens();
    }
    return t;
}

// --- transport events ---

void Server::peer_connected(PeerId peer, std::int64_t now_ms, PeerAddress address) {
    // end_session() takes no time and reads this one when a dropped player's TTL starts, so the
    // transport events and tick() store it before anything else.
    m_now_ms = now_ms;
    ++m_stats.connections;
    // A refused peer gets its notice but no Session and is not counted for its address. Its later
    // packets and its disconnect then find no session and change nothing, which keeps the counts
    // balanced.
    if (m_sessions.size() >= m_config.max_sessions) {
        ++m_stats.server_full;
        send(peer, DisconnectNotice{ErrorCode::server_full, "server full"});
        close_peer(peer);
        return;
    }
    const std::size_t cap = m_config.max_connections_per_address;
    // Address 0 is exempt, and a cap of 0 switches the counting off. With a cap of 2, the first
    // two connections raise the count to 1 and 2, and a third finds 2 >= 2 and is turned away
    // uncounted.
    if (address != 0 && cap > 0) {
        if (auto it = m_per_address.find(address); it != m_per_address.end() && it->second >= cap) {
            ++m_stats.address_full;
            send(peer, DisconnectNotice{ErrorCode::server_full,
                                        fmt::format("server full: {} connections from your "
                                                    "address at most",
                                                    cap)});
            close_peer(peer);
            return;
        }
        ++m_per_address[address];
    }
    Session& s = m_sessions[peer];
    s.peer = peer;
    s.address = address;
    s.connected_ms = now_ms;
    // The next scan is moved forward if this peer's deadline is the earliest, never back. Without
    // this, tick() could sleep past the deadline, as the value is `never` while nobody is waiting.
    m_next_handshake_check_ms =
        std::min(m_next_handshake_check_ms, now_ms + m_config.handshake_timeout_ms);
    s.window_start_ms = now_ms;
    m_stats.sessions = m_sessions.size();
}

// The cheap checks come first, so a peer over its limits is cut off before its message is decoded.
// After any kick() the session is gone, hence the immediate returns.
void Server::peer_received(PeerId peer, Channel /*channel*/, std::span<const std::uint8_t> bytes,
                           std::int64_t now_ms) {
    m_now_ms = now_ms;
    Session* s = session(peer);
    if (!s) {
        return;  // closed by us; late packets are ignored
    }
    ++m_stats.messages_in;
    m_stats.bytes_in += bytes.size();

    // A fixed window, restarted by the first message at least a second after it opened. With a
    // limit of 100 and a window opened at 0 ms, the 101st message at 900 ms disconnects the peer,
    // while one at 1000 ms starts again from 1.
    if (now_ms - s->window_start_ms >= 1000) {
        s->window_start_ms = now_ms;
        s->window_count = 0;
    }
    if (++s->window_count > m_config.max_messages_per_second) {
        ++m_stats.rate_limited;
        ++m_stats.limit_disconnects;
        kick(*s, ErrorCode::rate_limit,
             fmt::format("more than {} messages per second", m_config.max_messages_per_second));
        return;
    }
    if (bytes.size() > m_config.max_message_bytes) {
        ++m_stats.oversized;
        ++m_stats.limit_disconnects;
        kick(*s, ErrorCode::message_too_large,
             fmt::format("message of {} bytes; the limit is {}", bytes.size(),
                         m_config.max_message_bytes));
        return;
    }
    // Stream writes are frequent, so just the header is read and the payload is relayed as bytes.
    // This path never reaches handle(), so it has to test s->ready itself.
    if (is_stream_write(bytes)) {
        const auto header = peek_stream_write(bytes);
        if (!header) {
            ++m_stats.malformed;
        } else if (!s->ready) {
            ++m_stats.refused;
        } else {
            on_stream(*s, *header, bytes);
        }
        return;
    }
    // An undecodable message is counted and dropped, but the connection stays open; it has already
    // used up one of the window's messages.
    auto decoded = decode_client(bytes);
    if (!decoded) {
        ++m_stats.malformed;
        return;
    }
    handle(*s, *decoded.message, now_ms);
}

void Server::peer_disconnected(PeerId peer, std::int64_t now_ms) {
    m_now_ms = now_ms;
    Session* s = session(peer);
    if (!s) {
        return;
    }
    // A lost connection keeps its slot, so the player can come back with the token within the
    // room's TTL. kick() and LeaveRoom pass false and give the slot up at once.
    end_session(*s, true);
}

// Undoes what the session was counted in: room, lobby, online count and address count. The erase
// has to come last, since the earlier steps read their keys from `s`. The reference is dead for
// the caller too when this returns.
void Server::end_session(Session& s, bool keep_slot) {
    const PeerId peer = s.peer;
    if (s.room) {
        leave_room(s, keep_slot, m_now_ms);
    }
    set_in_lobby(s, false);
    // Sessions that never passed the hello were not counted online, so they must not be
    // subtracted.
    if (s.ready) {
        count_online(s.version, -1);
    }
    if (s.address != 0) {
        // The decrement sits in the condition: the last connection of an address brings the count
        // to 0 and removes the entry, so the map does not grow with addresses that have gone.
        // Addresses admitted while the cap was off have no entry.
        if (auto it = m_per_address.find(s.address);
            it != m_per_address.end() && --it->second == 0) {
            m_per_address.erase(it);
        }
    }
    m_outbox.forget(peer);
    m_sessions.erase(peer);  // `s` dangles from here
    m_stats.sessions = m_sessions.size();
}

// Keeps one entry per version with players online. The directory is told the new count before a
// zero entry is erased, so it also hears of the last player leaving.
void Server::count_online(const std::string& version, int delta) {
    auto [it, fresh] = m_online.try_emplace(version, 0);
    // Counts a version going from nobody to somebody. As entries vanish at zero, a version that
    // empties and fills again counts once more.
    m_stats.new_versions += fresh && delta > 0 ? 1 : 0;
    it->second = static_cast<std::uint32_t>(static_cast<int>(it->second) + delta);
    m_directory.set_players_online(m_config.server_id, version, it->second);
    if (it->second == 0) {
        m_online.erase(it);
    }
    m_stats.versions = m_online.size();
}

// Callers may clear the flag without checking it first; an unchanged value returns early. The
// session's version is the key to the set, so it must not change while the peer is in the lobby.
void Server::set_in_lobby(Session& s, bool in_lobby) {
    if (s.in_lobby == in_lobby) {
        return;
    }
    s.in_lobby = in_lobby;
    if (in_lobby) {
        m_lobby[s.version].insert(s.peer);
        return;
    }
    if (auto it = m_lobby.find(s.version); it != m_lobby.end()) {
        it->second.erase(s.peer);
        if (it->second.empty()) {
            // The remembered revision goes with the last peer. A later lobby of this version
            // starts with a fresh entry instead of comparing against a list its peers may never
            // have seen.
            m_pushed_revision.erase(s.version);
            m_lobby.erase(it);
        }
    }
}

void Server::tick(std::int64_t now_ms) {
    m_now_ms = now_ms;
    // The scans below visit every session and room: they run only when a deadline is due,
    // since this is called on every pass of the transport's loop.
    if (now_ms >= m_next_handshake_check_ms) {
        expire_handshakes(now_ms);
    }
    if (now_ms >= m_next_expiry_check_ms) {
        expire_slots(now_ms);
    }
    // The counter is reset on every platform, even where no trim follows, so it never builds up.
    if (m_released_bytes >= trim_after_bytes) {
        m_released_bytes = 0;
#if defined(__GLIBC__)
        // The allocator keeps freed small blocks for reuse: without this, what an abandoned
        // room held stays in the server's resident set after the room has gone.
        malloc_trim(0);
#endif
    }
    // Names that on_create() reserved on another server. Each one counts towards max_rooms until
    // its deadline, when the directory is told to release the pending claim. std::erase_if tests
    // each element once, so the release in the predicate is not repeated.
    std::erase_if(m_placements, [&](const Placement& p) {
        if (now_ms < p.deadline_ms) {
            return false;
        }
        m_directory.release_pending(p.version, p.name);
        return true;
    });
    // push_lobby() indexes m_lobby by the version being visited. That key exists, so nothing is
    // inserted during the iteration.
    if (now_ms - m_last_push_ms >= m_config.lobby_push_interval_ms) {
        m_last_push_ms = now_ms;
        for (const auto& [version, peers] : m_lobby) {
            push_lobby(version);
        }
    }
    // Last, so that what this tick queued leaves with it. Each step sends one phase's peers:
    // every peer once per send tick.
    if (m_outbox.batching() && now_ms >= m_next_send_ms) {
        // With 10 phases, m_send_slot runs 0 to 9 and wraps.
        m_outbox.flush_slot(m_send_slot);
        m_send_slot = (m_send_slot + 1) % m_outbox.slots();
        // At 20 sends a second and 10 phases, the step is 1000 / 200 = 5 ms. A step due at 100 and
        // run at 100 sets the next to 105; run late at 130, it sets max(105, 132) = 132 instead of
        // catching up the missed ones in a burst.
        const std::int64_t step = std::max<std::int64_t>(
            1, 1000 / (static_cast<std::int64_t>(m_config.send_rate) * m_outbox.slots()));
        // A late step does not bunch the next ones up.
        m_next_send_ms = std::max(m_next_send_ms + step, now_ms + step / 2);
    }
    m_stats.packets_out = m_outbox.packets();
}

void Server::expire_handshakes(std::int64_t now_ms) {
    // kick() erases from m_sessions, which would break the iteration, so late peers are gathered
    // by id first.
    std::vector<PeerId> late;
    // Rebuilt from scratch on each scan: it stays `never` when nobody is left waiting, and
    // peer_connected() lowers it again for a newcomer.
    m_next_handshake_check_ms = never;
    for (auto& [peer, s] : m_sessions) {
        if (s.ready) {
            continue;
        }
        const std::int64_t deadline = s.connected_ms + m_config.handshake_timeout_ms;
        if (now_ms >= deadline) {
            late.push_back(peer);
        } else {
            m_next_handshake_check_ms = std::min(m_next_handshake_check_ms, deadline);
        }
    }
    for (PeerId peer : late) {
        ++m_stats.handshake_timeouts;
        ++m_stats.limit_disconnects;
        kick(m_sessions.at(peer), ErrorCode::handshake_timeout, "no hello in time");
    }
}

void Server::expire_slots(std::int64_t now_ms) {
    // Rooms may close, so collect first.
    std::vector<Room*> rooms;
    for (auto& [key, room] : m_rooms) {
        rooms.push_back(room.get());
    }
    // Rebuilt from the slots that are still waiting, while leave_room() lowers it as slots fall
    // inactive. A rejoin does not raise it, so a scan may find nothing due and merely set the next
    // time.
    m_next_expiry_check_ms = never;
    for (Room* room : rooms) {
        std::vector<std::int32_t> expired;
        for (auto& [actor, slot] : room->slots) {
            if (slot.active()) {
                continue;
            }
            // A slot inactive since 10000 with a TTL of 30000 goes in the first scan at or after
            // 40000.
            const std::int64_t deadline = slot.inactive_since_ms + room->options.player_ttl_ms;
            if (now_ms >= deadline) {
                expired.push_back(actor);
            } else {
                m_next_expiry_check_ms = std::min(m_next_expiry_check_ms, deadline);
            }
        }
        // Numbers were collected because remove_slot() erases from the map the loop above walks.
        // The room itself stays valid until close_room_if_empty(), which must therefore be the
        // last use of it.
        for (std::int32_t actor : expired) {
            remove_slot(*room, actor);
        }
        if (!expired.empty()) {
            close_room_if_empty(*room);
        }
    }
}

// Closes peers without end_session(), so no room broadcasts departures to players who are going as
// well. Sessions are cleared before rooms because they hold pointers to them.
void Server::shutdown() {
    for (auto& [peer, s] : m_sessions) {
        send(peer, DisconnectNotice{ErrorCode::server_shutdown, "server shutting down"});
        // close_peer() leaves m_sessions alone, so the loop's iterator stays valid; kick() would
        // not.
        close_peer(peer);
    }
    m_sessions.clear();
    m_lobby.clear();
    m_pushed_revision.clear();
    m_per_address.clear();
    for (auto& [key, room] : m_rooms) {
        m_directory.release(key.first, key.second);
    }
    m_rooms.clear();
    m_addresses.clear();
    m_stats.buffered_bytes = 0;
    m_stats.sessions = 0;
    m_stats.rooms = 0;
}

// --- dispatch ---

void Server::handle(Session& s, ClientMessage& message, std::int64_t now) {
    // A peer that talks before its hello is refused but not closed. Its handshake deadline keeps
    // running and will end it if no valid hello follows.
    if (!s.ready && !std::holds_alternative<Hello>(message)) {
        ++m_stats.refused;
        return;
    }
    const PeerId peer = s.peer;
    // Handlers get the message by non-const reference so they can move strings and tables out of
    // it. Some of them may end the session through kick(), so nothing after the visit may touch
    // `s`.
    std::visit(Overload{
                   [&](Hello& m) { on_hello(s, m, now); },
                   [&](JoinLobby&) { on_join_lobby(s); },
                   [&](LeaveLobby&) { set_in_lobby(s, false); },
                   [&](CreateRoom& m) { on_create(s, m, now); },
                   [&](JoinRoom& m) { on_join(s, m.name, now); },
                   [&](JoinRandom&) { on_join_random(s, now); },
                   [&](RejoinRoom& m) { on_rejoin(s, m, now); },
                   [&](LeaveRoom&) {
                       if (!s.room) {
                           ++m_stats.refused;
                           return;
                       }
                       // Leaving on purpose frees the slot whatever the TTL, so the token is of no
                       // use afterwards. The answer goes to the copied peer id and is sent after
                       // the room has been left.
                       leave_room(s, false, now);
                       answer(peer, LeftRoom{});
                   },
                   [&](SetRoomProperties& m) { on_room_properties(s, m); },
                   [&](SetPlayerProperties& m) { on_player_properties(s, m); },
                   [&](SetNickname& m) {
                       // Takes effect for the next room; names in a room are fixed at join.
                       s.nickname = m.name;
                   },
                   [&](RpcRequest& m) { on_rpc(s, m); },
                   [&](SpawnRequest& m) { on_spawn(s, m); },
                   [&](DestroyRequest& m) { on_destroy(s, m); },
                   [&](StreamWrite& m) {
                       // Only for a caller that decoded one itself: the wire's go in place.
                       const auto bytes = encode(ClientMessage(std::move(m)));
                       if (const auto header = peek_stream_write(bytes)) {
                           on_stream(s, *header, bytes);
                       }
                   },
                   [&](LoadLevel& m) { on_load_level(s, m); },
                   [&](Ping& m) {
                       // Echoes the client's own time next to the server's. answer() flushes at
                       // once, so waiting for a send phase does not add to the round trip the
                       // client measures.
                       answer(peer, Pong{m.client_time_ms, now});
                   },
               },
               message);
}

// Admits the session to the rest of the protocol. A wrong magic number, protocol version or
// application ends the connection, as no later message could make it right.
void Server::on_hello(Session& s, Hello& m, std::int64_t now) {
    // A second hello would count the player online twice and could change the version that keys
    // the lobby and room lookups.
    if (s.ready) {
        ++m_stats.refused;
        return;
    }
    if (m.magic != protocol_magic || m.version != protocol_version) {
        ++m_stats.refused;
        ++m_stats.bad_hellos;
        kick(s, ErrorCode::protocol_mismatch,
             m.magic != protocol_magic
                 ? fmt::format("not a Fintide hello (magic number {:#010x})", m.magic)
                 : fmt::format("protocol version {} is not {}", m.version, protocol_version));
        return;
    }
    if (m.app_id != m_config.app_id) {
        ++m_stats.refused;
        ++m_stats.bad_hellos;
        kick(s, ErrorCode::app_mismatch, "unknown application");
        return;
    }
    s.ready = true;
    s.version = m.game_version;
    s.nickname = m.nickname;
    // Counted before the Welcome is built, so the number in it includes this player.
    count_online(s.version, +1);
    answer(s.peer,
           Welcome{now, m_directory.players_online(s.version), m_directory.room_count(s.version)});
}

void Server::on_join_lobby(Session& s) {
    if (s.room) {
        ++m_stats.refused;
        fail(s, Operation::join_lobby, ErrorCode::already_in_room, "leave the room first");
        return;
    }
    // unavailable() gives the reason as text, and an empty one means the directory can be used.
    if (const std::string why = m_directory.unavailable(); !why.empty()) {
        ++m_stats.refused;
        fail(s, Operation::join_lobby, ErrorCode::not_allowed, why);
        return;
    }
    set_in_lobby(s, true);
    answer(s.peer, LobbyJoined{});
    // The first list goes at once; later ones when the directory changes.
    const PeerId peer = s.peer;
    // A peer already in the lobby may ask again and simply gets a fresh list. m_pushed_revision is
    // left alone, because the other lobby peers have not received this list.
    send_room_list(std::span(&peer, 1), s.version);
    send(s.peer, Counts{m_directory.players_online(s.version), m_directory.room_count(s.version)});
}

// Costs one comparison while the directory's revision matches the last one pushed, so quiet
// lobbies send nothing. Otherwise the list and the counts go to all peers of the version's lobby.
void Server::push_lobby(const std::string& version) {
    const std::uint64_t revision = m_directory.revision(version);
    auto& pushed = m_pushed_revision[version];
    if (pushed == revision) {
        return;
    }
    pushed = revision;
    const auto& lobby = m_lobby[version];
    const std::vector<PeerId> peers(lobby.begin(), lobby.end());
    send_room_list(peers, version);
    // Encoded once and shared, as the counts are the same for each peer.
    const auto count_bytes = encode(ServerMessage(
        Counts{m_directory.players_online(version), m_directory.room_count(version)}));
    for (PeerId peer : peers) {
        send_bytes(peer, count_bytes, Channel::reliable);
    }
}

// Takes entries in the directory's order up to max_listed_rooms, then encodes them once for all
// the given peers.
void Server::send_room_list(std::span<const PeerId> peers, const std::string& version) {
    std::vector<RoomListEntry> rooms;
    for (const DirectoryEntry& e : m_directory.list(version)) {
        if (rooms.size() >= m_config.max_listed_rooms) {
            break;
        }
        rooms.push_back({e.name, e.lobby_properties, e.players, e.max_players, e.open});
    }
    // A list too long for one message goes as pages that the last message completes.
    std::size_t left_out = 0;
    const auto pages = encode_room_list(rooms, m_config.max_server_message_bytes(), left_out);
    m_stats.oversized_out += left_out;
    for (const auto& page : pages) {
        // send_many() bypasses send_bytes(), so the totals are kept here: 3 pages for 10 peers
        // count as 30 messages.
        m_stats.messages_out += peers.size();
        m_stats.bytes_out += peers.size() * page.size();
        m_outbox.send_many(peers, Channel::reliable, page);
    }
}

// --- rooms ---

void Server::on_create(Session& s, CreateRoom& m, std::int64_t now) {
    // The checks run before anything is claimed or charged, so each early return has nothing to
    // undo.
    if (s.room) {
        fail(s, Operation::create_room, ErrorCode::already_in_room, "already in a room");
        return;
    }
    RoomOptions& o = m.options;
    if (o.player_ttl_ms < 0 || o.player_ttl_ms > m_config.max_player_ttl_ms) {
        fail(s, Operation::create_room, ErrorCode::invalid_argument,
             fmt::format("player TTL must be 0 to {} ms", m_config.max_player_ttl_ms));
        return;
    }
    if (o.properties.size() > m_config.max_properties_per_table) {
        fail(s, Operation::create_room, ErrorCode::too_many_properties,
             fmt::format("at most {} room properties", m_config.max_properties_per_table));
        return;
    }
    if (const std::string why = m_directory.unavailable(); !why.empty()) {
        ++m_stats.rooms_refused;
        fail(s, Operation::create_room, ErrorCode::not_allowed, why);
        return;
    }
    // Rooms reserved on other servers count as well, so sending creators elsewhere does not get
    // round the limit before those reservations expire.
    if (m_rooms.size() + m_placements.size() >= m_config.max_rooms) {
        ++m_stats.rooms_refused;
        fail(s, Operation::create_room, ErrorCode::server_full,
             fmt::format("the server holds its {} rooms", m_config.max_rooms));
        return;
    }
    if (auto it = m_addresses.find(s.address); s.address != 0 && it != m_addresses.end() &&
                                               it->second.rooms >= m_config.max_rooms_per_address) {
        ++m_stats.rooms_refused;
        fail(s, Operation::create_room, ErrorCode::not_allowed,
             fmt::format("your address holds {} rooms; leave one first",
                         m_config.max_rooms_per_address));
        return;
    }
    // Zero asks for the server's maximum, and a larger wish is lowered rather than refused. With a
    // maximum of 20, both 0 and 50 become 20, and 8 stays 8.
    if (o.max_players == 0 || o.max_players > m_config.max_room_players) {
        o.max_players = m_config.max_room_players;
    }
    // Null means "remove this key" in an update, so in a new room it is the same as leaving the
    // key out.
    std::erase_if(o.properties, [](const auto& kv) { return kv.second.is_null(); });
    std::string name = m.name;
    if (name.empty()) {
        // The serial differs for each name made here; the low 24 bits of a fresh token, up to six
        // hex digits, help tell it from names made by other servers.
        name = fmt::format("room-{}-{:x}", ++m_room_serial, new_token() & 0xFFFFFF);
    }
    auto room = std::make_unique<Room>();
    room->name = name;
    room->version = s.version;
    room->options = std::move(o);
    // The room has no slots yet, so all max_players are measured as free ones with the longest
    // name. A room that passes still has space in its join data when it fills up. The test comes
    // before the name is claimed, so a refusal leaves no claim behind.
    if (join_data_bytes(*room) > m_config.max_server_message_bytes()) {
        ++m_stats.refused;
        ++m_stats.join_data_refusals;
        fail(s, Operation::create_room, ErrorCode::invalid_argument,
             fmt::format("the room's properties pass its {}-byte join data",
                         m_config.max_server_message_bytes()));
        return;
    }
    DirectoryEntry entry;
    entry.name = name;
    entry.max_players = room->options.max_players;
    entry.open = room->options.open;
    entry.visible = room->options.visible;
    entry.server_id = m_directory.place_room(m_config.server_id);
    if (entry.server_id != m_config.server_id) {
        // Another server has more room to spare: the name is taken for it now, and the
        // creator is sent there to create it.
        entry.pending = true;
        // If the claim fails, or the chosen server has no known address, the code falls through
        // and tries to hold the room here. A claim that could not be followed by a redirect is
        // released first, or it would block the local one.
        if (m_directory.claim(s.version, entry)) {
            if (redirect(s, entry, Operation::create_room)) {
                // Lets tick() release the name if the creator never arrives there.
                m_placements.push_back({s.version, name, now + m_config.placement_timeout_ms});
                return;
            }
            m_directory.release_pending(s.version, name);
        }
        entry.pending = false;
        entry.server_id = m_config.server_id;
    }
    // A name placed here by another server is this creator's (or whoever comes first).
    if (!m_directory.claim(s.version, entry) &&
        !m_directory.adopt(s.version, name, m_config.server_id)) {
        fail(s, Operation::create_room, ErrorCode::room_name_taken,
             fmt::format("a room named \"{}\" exists", name));
        return;
    }
    // The charge follows the address rather than the session, so it outlives the creator's stay
    // and is returned by close_room_if_empty().
    room->creator_address = s.address;
    ++m_addresses[s.address].rooms;
    // Moving the unique_ptr into the map does not move the Room, so this reference stays valid, as
    // do the pointers sessions keep to it.
    Room& r = *room;
    m_rooms[{s.version, name}] = std::move(room);
    m_stats.rooms = m_rooms.size();
    set_in_lobby(s, false);
    enter_room(s, r, true, now);
}

void Server::on_join(Session& s, const std::string& name, std::int64_t now) {
    if (s.room) {
        fail(s, Operation::join_room, ErrorCode::already_in_room, "already in a room");
        return;
    }
    auto it = m_rooms.find({s.version, name});
    if (it == m_rooms.end()) {
        // A pending entry is just a reserved name with no room behind it yet, so it is reported as
        // not found instead of redirecting the player.
        if (auto e = m_directory.find(s.version, name);
            e && !e->pending && e->server_id != m_config.server_id) {
            if (!redirect(s, *e, Operation::join_room)) {
                fail(s, Operation::join_room, ErrorCode::room_on_other_server, e->server_id);
            }
            return;
        }
        fail(s, Operation::join_room, ErrorCode::room_not_found,
             fmt::format("no room named \"{}\"", name));
        return;
    }
    Room& room = *it->second;
    if (!room.options.open) {
        fail(s, Operation::join_room, ErrorCode::room_closed, "the room is closed");
        return;
    }
    // Inactive slots count too: a dropped player's place is held until the TTL runs out, so with a
    // maximum of 4, three present and one dropped make a full room.
    if (room.slots.size() >= room.options.max_players) {
        fail(s, Operation::join_room, ErrorCode::room_full, "the room is full");
        return;
    }
    // take_actor() relies on a free number existing, so this must be checked before enter_room().
    if (!room.actor_available()) {
        fail(s, Operation::join_room, ErrorCode::actors_exhausted, "the room has run too long");
        return;
    }
    set_in_lobby(s, false);
    enter_room(s, room, false, now);
}

void Server::on_join_random(Session& s, std::int64_t now) {
    if (s.room) {
        fail(s, Operation::join_random, ErrorCode::already_in_room, "already in a room");
        return;
    }
    if (const std::string why = m_directory.unavailable(); !why.empty()) {
        ++m_stats.refused;
        fail(s, Operation::join_random, ErrorCode::not_allowed, why);
        return;
    }
    // Oldest first, so rooms fill up before new ones are used.
    for (const DirectoryEntry& e : m_directory.list(s.version)) {
        auto it = m_rooms.find({s.version, e.name});
        if (it == m_rooms.end()) {
            // Held elsewhere: the directory's counts may be a moment old, so that server
            // checks again when the player arrives.
            if (e.server_id != m_config.server_id && e.open && e.players < e.max_players &&
                redirect(s, e, Operation::join_random)) {
                return;
            }
            // Reached for rooms elsewhere that are closed, full or without a known address, and
            // for names listed here whose room has not been created yet.
            continue;
        }
        Room& room = *it->second;
        // The room's own slots are asked, not the listing. publish_room() reports just the active
        // players, so a room may look free there while its inactive slots fill it.
        if (room.options.open && room.slots.size() < room.options.max_players &&
            room.actor_available()) {
            set_in_lobby(s, false);
            enter_room(s, room, false, now);
            return;
        }
    }
    fail(s, Operation::join_random, ErrorCode::no_match_found, "no open room");
}

void Server::on_rejoin(Session& s, const RejoinRoom& m, std::int64_t now) {
    if (s.room) {
        fail(s, Operation::rejoin_room, ErrorCode::already_in_room, "already in a room");
        return;
    }
    auto it = m_rooms.find({s.version, m.name});
    RoomSlot* slot = nullptr;
    if (it != m_rooms.end()) {
        for (auto& [actor, candidate] : it->second->slots) {
            if (candidate.token == m.token) {
                slot = &candidate;
            }
        }
    }
    if (it == m_rooms.end()) {
        if (auto e = m_directory.find(s.version, m.name); e && !e->pending &&
                                                          e->server_id != m_config.server_id &&
                                                          redirect(s, *e, Operation::rejoin_room)) {
            return;
        }
    }
    if (!slot) {
        ++m_stats.refused;
        fail(s, Operation::rejoin_room, ErrorCode::rejoin_refused, "no slot for that token");
        return;
    }
    Room& room = *it->second;
    if (slot->active()) {
        // The old connection has not timed out yet: the newer one wins.
        if (Session* old = session(*slot->peer)) {
            old->room = nullptr;
            old->actor = 0;
            kick(*old, ErrorCode::replaced, "replaced by a newer connection");
        }
    }
    slot->peer = s.peer;
    room.slots_changed();
    slot->token = new_token();
    s.room = &room;
    s.actor = slot->actor;
    set_in_lobby(s, false);
    update_master(room);

    JoinedRoom joined{room.name,   false,      true,         slot->actor, slot->token,
                      room.master, room.scene, room.options, {}};
    for (const auto& [actor, other] : room.slots) {
        joined.players.push_back({actor, other.name, other.active(), other.properties});
    }
    send(s.peer, joined);
    for (const ReplayEntry& e : room.replay) {
        send_bytes(s.peer, e.bytes, Channel::reliable);
    }
    m_outbox.flush(s.peer);
    broadcast(room, PlayerEntered{{slot->actor, slot->name, true, slot->properties}, true},
              slot->actor);
    publish_room(room);
    (void)now;
}

void Server::enter_room(Session& s, Room& room, bool created, std::int64_t /*now*/) {
    RoomSlot slot;
    m_stats.actors_reused += room.next_actor > max_actor_number ? 1 : 0;
    slot.actor = room.take_actor();
    slot.name = s.nickname;
    slot.peer = s.peer;
    slot.token = new_token();
    const std::int32_t actor = slot.actor;
    room.slots[actor] = std::move(slot);
    room.slots_changed();
    s.room = &room;
    s.actor = actor;
    update_master(room);

    RoomSlot& mine = room.slots[actor];
    JoinedRoom joined{room.name,   created,    false,        actor, mine.token,
                      room.master, room.scene, room.options, {}};
    for (const auto& [a, other] : room.slots) {
        joined.players.push_back({a, other.name, other.active(), other.properties});
    }
    send(s.peer, joined);
    // Late joiners see spawns and buffered calls in their original order.
    for (const ReplayEntry& e : room.replay) {
        send_bytes(s.peer, e.bytes, Channel::reliable);
    }
    m_outbox.flush(s.peer);
    broadcast(room, PlayerEntered{{actor, mine.name, true, {}}, false}, actor);
    publish_room(room);
}

void Server::leave_room(Session& s, bool keep_slot, std::int64_t now) {
    Room& room = *s.room;
    const std::int32_t actor = s.actor;
    s.room = nullptr;
    s.actor = 0;
    RoomSlot* slot = room.slot(actor);
    if (!slot) {
        return;
    }
    if (keep_slot && room.options.player_ttl_ms > 0) {
        slot->peer.reset();
        room.slots_changed();
        slot->inactive_since_ms = now;
        m_next_expiry_check_ms = std::min(m_next_expiry_check_ms, now + room.options.player_ttl_ms);
        broadcast(room, PlayerLeft{actor, true}, 0);
        update_master(room);
        publish_room(room);
        return;
    }
    remove_slot(room, actor);
    close_room_if_empty(room);
}

void Server::remove_slot(Room& room, std::int32_t actor) {
    room.slots.erase(actor);
    room.slots_changed();
    // The departed player's objects go for everyone; so do the buffered calls they sent.
    std::vector<std::int32_t> owned;
    for (const auto& [id, view] : room.views) {
        if (view.owner == actor) {
            owned.push_back(id);
        }
    }
    for (std::int32_t id : owned) {
        destroy_view(room, id, 0);
    }
    drop_replay(room, [&](const ReplayEntry& e) { return !e.spawn && e.actor == actor; });
    broadcast(room, PlayerLeft{actor, false}, 0);
    update_master(room);
    publish_room(room);
}

// Drops the view's spawn and the buffered calls on it, whoever sent them, so late joiners get no
// call for an object they never see. Passing 0 as except_actor tells everyone, as actor numbers
// start at 1.
void Server::destroy_view(Room& room, std::int32_t view_id, std::int32_t except_actor) {
    room.views.erase(view_id);
    drop_replay(room, [&](const ReplayEntry& e) { return e.view_id == view_id; });
    broadcast(room, DestroyEvent{view_id}, except_actor);
}

// Changes nothing while the master is active, so the role does not jump back. If actor 1 drops out
// of 1, 2 and 3, actor 2 takes over and keeps the role when 1 returns.
void Server::update_master(Room& room) {
    RoomSlot* current = room.slot(room.master);
    if (current && current->active()) {
        return;
    }
    std::int32_t next = 0;
    for (const auto& [actor, slot] : room.slots) {
        if (slot.active()) {
            next = actor;  // slots are ordered: the lowest active actor
            break;
        }
    }
    if (next == 0) {
        return;  // nobody to hand it to; the next to (re)join gets it
    }
    room.master = next;
    broadcast(room, MasterChanged{next}, 0);
}

// A room with inactive slots is not empty: it waits for their return or for expire_slots().
void Server::close_room_if_empty(Room& room) {
    if (!room.slots.empty()) {
        return;
    }
    m_directory.release(room.version, room.name);
    // Dropped entry by entry instead of with the room, so that each sender's address gets its
    // bytes back and the server's total stays right.
    drop_replay(room, [](const ReplayEntry&) { return true; });
    release_address(room.creator_address, 1, 0);
    m_rooms.erase({room.version, room.name});  // `room` dangles from here
    m_stats.rooms = m_rooms.size();
}

bool Server::redirect(Session& s, const DirectoryEntry& entry, Operation op) {
    const auto address = m_directory.server_address(entry.server_id);
    // A browser can follow only to a server that takes WebSocket clients, on that port.
    const std::uint16_t port =
        is_web_peer(s.peer) ? (address ? address->web_port : 0) : (address ? address->port : 0);
    if (port == 0) {
        return false;
    }
    ++m_stats.redirects;
    answer(s.peer, Redirect{address->host, port, op, entry.name});
    return true;
}

// Rebuilds the whole directory entry from the room, so it is called after changes to players or
// room properties. Properties not named in lobby_keys stay private to the room, and a key without
// a value is left out.
void Server::publish_room(Room& room) {
    DirectoryEntry e;
    e.name = room.name;
    for (const std::string& key : room.options.lobby_keys) {
        if (auto it = room.options.properties.find(key); it != room.options.properties.end()) {
            e.lobby_properties.emplace(key, it->second);
        }
    }
    e.players = static_cast<std::uint16_t>(room.active_count());
    e.max_players = room.options.max_players;
    e.open = room.options.open;
    e.visible = room.options.visible;
    e.server_id = m_config.server_id;
    m_directory.update(room.version, e);
}

// --- in-room operations ---

bool Server::merge_properties(Session& s, Room& room, ValueTable& target,
                              const ValueTable& update) {
    // Works on a copy, so a refused update leaves the table as it was. For example, {a: 1, b: 2}
    // with the update {a: null, c: 3} becomes {b: 2, c: 3}.
    ValueTable merged = target;
    for (const auto& [key, value] : update) {
        if (value.is_null()) {
            merged.erase(key);
        } else {
            merged[key] = value;
        }
    }
    if (merged.size() > m_config.max_properties_per_table) {
        ++m_stats.limit_disconnects;
        // Ends the session and perhaps the room, so `target` may be gone too. Callers must return
        // on false without touching any of them.
        kick(
            s, ErrorCode::too_many_properties,
            fmt::format("more than {} properties in one table", m_config.max_properties_per_table));
        return false;
    }
    // `target` is a table inside `room`, so the new one is swapped in to be measured as part of
    // the join data and swapped back if it is too large.
    std::swap(target, merged);
    if (join_data_bytes(room) > m_config.max_server_message_bytes()) {
        std::swap(target, merged);
        ++m_stats.refused;
        ++m_stats.join_data_refusals;
        fail(s, Operation::set_properties, ErrorCode::invalid_argument,
             fmt::format("the update would take the room's join data past {} bytes",
                         m_config.max_server_message_bytes()));
        return false;
    }
    return true;
}

// The size JoinedRoom could reach when the room is full, not its size now: the present players as
// they are, plus the longest name for each free slot. Testing updates against this keeps later
// joins within the message limit.
std::size_t Server::join_data_bytes(const Room& room) const {
    JoinedRoom joined{room.name, false, false, 0, 0, room.master, room.scene, room.options, {}};
    for (const auto& [actor, slot] : room.slots) {
        joined.players.push_back({actor, slot.name, slot.active(), slot.properties});
    }
    // The min() keeps the unsigned subtraction from wrapping if there are ever more slots than
    // max_players. With a maximum of 4 and 3 slots, 1 is free.
    const std::size_t free_slots =
        room.options.max_players -
        std::min<std::size_t>(room.options.max_players, room.slots.size());
    // The last term pads the scene to max_name_bytes, so a scene name up to that length still fits
    // once on_load_level() stores it.
    return encode(ServerMessage(joined)).size() + free_slots * m_player_entry_bytes +
           (max_name_bytes - std::min(max_name_bytes, room.scene.size()));
}

// Tests the limits as if `replaced` were already gone, and changes nothing until all have passed,
// so a refusal keeps the older call. With 900 bytes held, 200 freed and 250 new, 950 is compared
// with the room's limit. `replaced` must point into room.replay and is dead after success.
bool Server::keep_for_late_joiners(Session& s, Room& room, Operation op, ReplayEntry entry,
                                   const ReplayEntry* replaced) {
    const std::size_t bytes = entry.bytes.size();
    const std::size_t freed = replaced ? replaced->bytes.size() : 0;
    const auto used = m_addresses.find(s.address);
    std::size_t address_bytes =
        s.address == 0 || used == m_addresses.end() ? 0 : used->second.buffered_bytes;
    // The older entry is subtracted only where it was charged; a player who came back from another
    // address sent it from the old one.
    if (replaced && replaced->address == s.address) {
        address_bytes -= std::min(address_bytes, freed);
    }
    std::string why;
    // At a limit of 100 with 100 entries, a new entry is refused, while a replacement counts 99
    // and goes through.
    if (room.replay.size() - (replaced ? 1 : 0) >= m_config.max_buffered_per_room) {
        why = fmt::format("the room keeps {} calls and objects at most",
                          m_config.max_buffered_per_room);
    } else if (room.replay_bytes - freed + bytes > m_config.max_room_buffer_bytes) {
        why = fmt::format("the room keeps {} bytes of calls and objects at most",
                          m_config.max_room_buffer_bytes);
    } else if (s.address != 0 && address_bytes + bytes > m_config.max_address_buffer_bytes) {
        why = fmt::format("your address keeps {} bytes of calls and objects at most",
                          m_config.max_address_buffer_bytes);
    }
    if (!why.empty()) {
        ++m_stats.refused;
        ++m_stats.buffer_refusals;
        fail(s, op, ErrorCode::invalid_argument, std::move(why));
        return false;
    }
    if (replaced) {
        drop_replay(room, [&](const ReplayEntry& e) { return &e == replaced; });
    }
    // Callers pass 0 here. The address is set together with the charges, so drop_replay() later
    // returns the bytes to the address that paid.
    entry.address = s.address;
    room.replay_bytes += bytes;
    m_addresses[s.address].buffered_bytes += bytes;
    m_stats.buffered_bytes += bytes;
    // A replacement goes to the end too, so the replay keeps the order in which the surviving
    // calls were made.
    room.replay.push_back(std::move(entry));
    return true;
}

// Removes entries and keeps the room's bytes, the server's total, the sender's charge and the trim
// counter in step. Erasing from room.replay directly would leave the limits counting bytes that
// are gone.
template <class Pred>
void Server::drop_replay(Room& room, Pred&& pred) {
    std::erase_if(room.replay, [&](const ReplayEntry& e) {
        if (!pred(e)) {
            return false;
        }
        room.replay_bytes -= e.bytes.size();
        m_stats.buffered_bytes -= e.bytes.size();
        m_released_bytes += e.bytes.size();
        release_address(e.address, 0, e.bytes.size());
        return true;
    });
}

// Takes back rooms, bytes or both. Subtractions stop at zero instead of wrapping, and an address
// that holds nothing more loses its entry.
void Server::release_address(PeerAddress address, std::size_t rooms, std::size_t bytes) {
    auto it = m_addresses.find(address);
    if (it == m_addresses.end()) {
        return;
    }
    it->second.rooms -= std::min(rooms, it->second.rooms);
    it->second.buffered_bytes -= std::min(bytes, it->second.buffered_bytes);
    if (it->second.rooms == 0 && it->second.buffered_bytes == 0) {
        m_addresses.erase(it);
    }
}

void Server::on_room_properties(Session& s, SetRoomProperties& m) {
    if (!s.room) {
        fail(s, Operation::set_properties, ErrorCode::not_in_room, "not in a room");
        return;
    }
    Room& room = *s.room;
    const std::int32_t actor = s.actor;
    // On false the session and room may no longer exist, so nothing may follow but the return.
    if (!merge_properties(s, room, room.options.properties, m.properties)) {
        return;
    }
    // Sends the update rather than the merged table, nulls included, so clients can remove those
    // keys. The sender gets it as well, and so sees changes in the same order as the others.
    broadcast(room, RoomPropertiesChanged{actor, std::move(m.properties)}, 0);
    publish_room(room);
}

void Server::on_player_properties(Session& s, SetPlayerProperties& m) {
    if (!s.room) {
        fail(s, Operation::set_properties, ErrorCode::not_in_room, "not in a room");
        return;
    }
    if (m.actor != s.actor) {
        ++m_stats.refused;
        ++m_stats.foreign_property_writes;
        fail(s, Operation::set_properties, ErrorCode::not_allowed,
             "only your own player's properties are writable");
        return;
    }
    Room& room = *s.room;
    RoomSlot* slot = room.slot(s.actor);
    const std::int32_t actor = s.actor;
    if (!slot || !merge_properties(s, room, slot->properties, m.properties)) {
        return;
    }
    // No publish_room() here, because a listing carries no player properties.
    broadcast(room, PlayerPropertiesChanged{actor, actor, std::move(m.properties)}, 0);
}

void Server::on_rpc(Session& s, RpcRequest& m) {
    if (!s.room) {
        ++m_stats.refused;
        return;
    }
    Room& room = *s.room;
    // Ids from 1 to view_id_base - 1 belong to scene views, which are never in room.views and so
    // are accepted without a lookup. Zero and negative ids fall through to the lookup and are
    // refused.
    const bool scene_view = m.view_id > 0 && m.view_id < view_id_base;
    if (!scene_view && !room.views.contains(m.view_id)) {
        ++m_stats.unknown_views;
        fail(s, Operation::rpc, ErrorCode::unknown_view, fmt::format("no view {}", m.view_id));
        return;
    }
    if (m.method.empty()) {
        ++m_stats.refused;
        return;
    }
    const bool buffered =
        m.target == RpcTarget::all_buffered || m.target == RpcTarget::others_buffered;
    // The sender runs calls to itself locally; the server forwards to the others only, with
    // the real sender stamped (never a sender the client claims).
    std::string method = buffered ? m.method : std::string();
    // Empties m.method and m.args, which is why a buffered call's name was copied first for the
    // comparison and the replay entry below.
    RpcEvent event{s.actor, m.view_id, std::move(m.method), std::move(m.args)};
    const auto bytes = encode(ServerMessage(event));
    if (m.target == RpcTarget::master_client) {
        // A master calling itself has already run the call locally. If the master is inactive, the
        // call is dropped and not kept for the next one.
        if (room.master != s.actor) {
            if (RoomSlot* master = room.slot(room.master); master && master->active()) {
                send_bytes(*master->peer, bytes, Channel::reliable);
            }
        }
        return;
    }
    // A call that cannot be kept is not sent either: the late joiners would miss it. A late
    // joiner needs only the latest call of each kind, so a player who repeats a call (a button
    // pressed again and again) keeps one entry for it, not one per press.
    if (buffered) {
        auto replaced =
            std::find_if(room.replay.begin(), room.replay.end(), [&](const ReplayEntry& e) {
                return !e.spawn && e.view_id == m.view_id && e.actor == s.actor &&
                       e.method == method;
            });
        if (!keep_for_late_joiners(s, room, Operation::rpc,
                                   {false, m.view_id, s.actor, 0, bytes, method},
                                   replaced == room.replay.end() ? nullptr : &*replaced)) {
            return;
        }
    }
    broadcast_bytes(room, bytes, s.actor, Channel::reliable);
}

void Server::on_spawn(Session& s, SpawnRequest& m) {
    if (!s.room) {
        ++m_stats.refused;
        return;
    }
    Room& room = *s.room;
    // Each actor owns one block of ids, so clients can choose ids without asking and never clash.
    // If view_id_base were 1000, actor 3 could use 3001 to 3999; 3000 fails the remainder test.
    const bool in_range = m.view_id / view_id_base == s.actor && m.view_id % view_id_base != 0;
    if (!in_range || m.template_name.empty()) {
        ++m_stats.refused;
        fail(s, Operation::spawn, ErrorCode::invalid_argument,
             fmt::format("view {} is not in actor {}'s range", m.view_id, s.actor));
        return;
    }
    if (room.views.contains(m.view_id)) {
        ++m_stats.refused;
        fail(s, Operation::spawn, ErrorCode::view_exists, fmt::format("view {} exists", m.view_id));
        return;
    }
    if (room.views.size() >= m_config.max_views_per_room) {
        ++m_stats.refused;
        fail(s, Operation::spawn, ErrorCode::invalid_argument, "the room holds too many objects");
        return;
    }
    SpawnEvent event{s.actor,    m.view_id,  std::move(m.template_name),
                     m.position, m.rotation, m.group};
    const auto bytes = encode(ServerMessage(event));
    // Stored before the view is registered or announced, so a refused spawn leaves no object that
    // late joiners would not see.
    if (!keep_for_late_joiners(s, room, Operation::spawn, {true, m.view_id, s.actor, 0, bytes, {}},
                               nullptr)) {
        return;
    }
    room.views[m.view_id] = RoomView{s.actor};
    broadcast_bytes(room, bytes, s.actor, Channel::reliable);
}

void Server::on_destroy(Session& s, const DestroyRequest& m) {
    if (!s.room) {
        ++m_stats.refused;
        return;
    }
    Room& room = *s.room;
    auto it = room.views.find(m.view_id);
    if (it == room.views.end()) {
        ++m_stats.unknown_views;
        fail(s, Operation::destroy, ErrorCode::unknown_view, fmt::format("no view {}", m.view_id));
        return;
    }
    // A dropped owner still has a slot during the TTL but counts as gone here. If actor 2 has
    // dropped, master 1 may destroy 2's object, while actor 3 may not.
    const RoomSlot* owner = room.slot(it->second.owner);
    const bool owner_gone = !owner || !owner->active();
    if (it->second.owner != s.actor && !(s.actor == room.master && owner_gone)) {
        ++m_stats.refused;
        ++m_stats.foreign_destroys;
        fail(s, Operation::destroy, ErrorCode::not_allowed,
             "only the owner, or the master for an owner who left, may destroy it");
        return;
    }
    // The requester is left out of the broadcast; the others get the DestroyEvent.
    destroy_view(room, m.view_id, s.actor);
}

void Server::on_stream(Session& s, const StreamWriteHeader& m,
                       std::span<const std::uint8_t> write) {
    if (!s.room) {
        ++m_stats.refused;
        return;
    }
    Room& room = *s.room;
    // Just the owner's own view takes the sequence check below. A spawned view of somebody else
    // fails the scene range test and is counted as unknown.
    auto it = room.views.find(m.view_id);
    if (it == room.views.end() || it->second.owner != s.actor) {
        // Scene views stream from the master; their sequence is not tracked per room.
        const bool scene_view = m.view_id > 0 && m.view_id < view_id_base;
        if (!(scene_view && s.actor == room.master)) {
            ++m_stats.unknown_views;
            return;
        }
    } else {
        // The signed difference decides what is newer. After 4294967295, sequence 1 gives +2 and
        // passes; after 10, both 10 (0) and 9 (-1) are stale. The first write has nothing to
        // compare with, so any number is accepted.
        RoomView& view = it->second;
        // Serial-number order, so the sequence may wrap.
        if (view.has_sequence && static_cast<std::int32_t>(m.sequence - view.last_sequence) <= 0) {
            ++m_stats.stale_streams;
            return;
        }
        view.has_sequence = true;
        view.last_sequence = m.sequence;
    }
    // Writes the sender's actor number into the relayed event, so the receivers do not depend on a
    // claim by the client. m_relay_bytes is reused from write to write.
    stamp_stream_event(write, s.actor, m_relay_bytes);
    broadcast_bytes(room, m_relay_bytes, s.actor, Channel::unreliable);
}

void Server::on_load_level(Session& s, const LoadLevel& m) {
    if (!s.room) {
        fail(s, Operation::load_level, ErrorCode::not_in_room, "not in a room");
        return;
    }
    Room& room = *s.room;
    if (room.master != s.actor) {
        ++m_stats.refused;
        fail(s, Operation::load_level, ErrorCode::not_allowed, "only the master client may");
        return;
    }
    // Kept so that later joiners find the scene in their JoinedRoom. Views and buffered calls are
    // left as they are.
    room.scene = m.scene;
    broadcast(room, LevelChanged{m.scene}, s.actor);
}

// --- sending ---

void Server::fail(Session& s, Operation op, ErrorCode code, std::string message) {
    answer(s.peer, OperationFailed{op, code, std::move(message)});
}

// The notice has to be queued before close_peer() flushes and disconnects. The slot is given up at
// once even if the room has a TTL, and both the session and its room may be gone on return.
void Server::kick(Session& s, ErrorCode code, const std::string& message) {
    const PeerId peer = s.peer;
    send(peer, DisconnectNotice{code, message});
    close_peer(peer);
    end_session(s, false);
}

void Server::send(PeerId peer, const ServerMessage& message, Channel channel) {
    const auto bytes = encode(message);
    send_bytes(peer, bytes, channel);
}

// Flushes the peer's whole queue, so anything queued earlier leaves with the answer instead of
// waiting for the send phase.
void Server::answer(PeerId peer, const ServerMessage& message) {
    send(peer, message);
    m_outbox.flush(peer);
}

// Touches no session, so it also serves peers refused at connect and the loop in shutdown().
void Server::close_peer(PeerId peer) {
    // The link delivers what it holds before closing, so the notice must reach it first.
    m_outbox.flush(peer);
    m_outbox.forget(peer);
    m_link.disconnect(peer);
}

void Server::send_bytes(PeerId peer, std::span<const std::uint8_t> bytes, Channel channel) {
    // An oversized message is dropped and counted, and the caller is not told.
    if (bytes.size() > m_config.max_server_message_bytes()) {
        ++m_stats.oversized_out;
        return;
    }
    ++m_stats.messages_out;
    m_stats.bytes_out += bytes.size();
    m_outbox.send(peer, channel, bytes);
}

// Encodes once for the whole room. An `except` of 0 leaves nobody out, since no actor has that
// number.
void Server::broadcast(Room& room, const ServerMessage& message, std::int32_t except,
                       Channel channel) {
    broadcast_bytes(room, encode(message), except, channel);
}

void Server::broadcast_bytes(Room& room, std::span<const std::uint8_t> bytes, std::int32_t except,
                             Channel channel) {
    if (bytes.size() > m_config.max_server_message_bytes()) {
        ++m_stats.oversized_out;
        return;
    }
    m_targets.clear();
    for (const ActivePlayer& p : room.active) {
        if (p.actor != except) {
            m_targets.push_back(p.peer);
        }
    }
    m_stats.messages_out += m_targets.size();
    m_stats.bytes_out += m_targets.size() * bytes.size();
    m_outbox.send_many(m_targets, channel, bytes);
}

}  // namespace fintide::net
