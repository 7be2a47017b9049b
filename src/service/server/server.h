#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "service/protocol/messages.h"
#include "service/server/directory.h"
#include "service/server/outbox.h"
#include "service/server/room.h"
#include "service/server/server_config.h"
#include "service/server/server_stats.h"
#include "service/transport/link.h"

namespace fintide::net {

// The room service, independent of any transport: a transport feeds it peer events with the
// current server time and carries what it sends through the ServerLink. Not thread-safe: one
// thread drives one Server. It knows rooms, players, views and calls — no game rules.
class Server final : public HostedServer {
public:
    Server(ServerConfig config, ServerLink& link, Directory& directory);
    ~Server() override;
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // `now_ms`: server time, milliseconds, monotonic for the server's life. `address`: where
    // the connection comes from (0: unknown, not limited per address).
    void peer_connected(PeerId peer, std::int64_t now_ms, PeerAddress address = 0) override;
    void peer_received(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes,
                       std::int64_t now_ms) override;
    void peer_disconnected(PeerId peer, std::int64_t now_ms) override;
    // Expires player slots and handshakes, pushes lobby lists, and on each send tick sends
    // what is batched. Call at least every few milliseconds when batching.
    void tick(std::int64_t now_ms) override;
    bool sends_at_once() const override { return m_config.send_rate == 0; }
    std::uint64_t packets_sent() const override { return m_stats.packets_out; }
    std::int64_t next_send_ms() const override { return m_next_send_ms; }
    // Tells every client why, then closes every connection.
    void shutdown();

    const ServerStats& stats() const { return m_stats; }
    const ServerConfig& config() const { return m_config; }
    // For tests and tools: a room held here, or nullptr.
    const Room* room(const std::string& version, const std::string& name) const;

private:
    struct Session {
        PeerId peer = 0;
        bool ready = false;  // hello accepted
        std::int64_t connected_ms = 0;
        PeerAddress address = 0;
        std::string version;
        std::string nickname;
        bool in_lobby = false;
        Room* room = nullptr;
        std::int32_t actor = 0;
        std::int64_t window_start_ms = 0;
        std::uint32_t window_count = 0;
    };
    using RoomKey = std::pair<std::string, std::string>;  // version, name

    void handle(Session& s, ClientMessage& message, std::int64_t now);
    void expire_handshakes(std::int64_t now_ms);
    void expire_slots(std::int64_t now_ms);
    void on_hello(Session& s, Hello& m, std::int64_t now);
    void on_join_lobby(Session& s);
    void on_create(Session& s, CreateRoom& m, std::int64_t now);
    void on_join(Session& s, const std::string& name, std::int64_t now);
    void on_join_random(Session& s, std::int64_t now);
    void on_rejoin(Session& s, const RejoinRoom& m, std::int64_t now);
    void on_room_properties(Session& s, SetRoomProperties& m);
    void on_player_properties(Session& s, SetPlayerProperties& m);
    void on_rpc(Session& s, RpcRequest& m);
    void on_spawn(Session& s, SpawnRequest& m);
    void on_destroy(Session& s, const DestroyRequest& m);
    // `write`: the message's bytes, which peek_stream_write accepted as `header`.
    void on_stream(Session& s, const StreamWriteHeader& header,
                   std::span<const std::uint8_t> write);
    void on_load_level(Session& s, const LoadLevel& m);

    void enter_room(Session& s, Room& room, bool created, std::int64_t now);
    // The player leaves for good (false) or drops with the slot kept (true, TTL > 0).
    void leave_room(Session& s, bool keep_slot, std::int64_t now);
    void remove_slot(Room& room, std::int32_t actor);
    void destroy_view(Room& room, std::int32_t view_id, std::int32_t except_actor);
    void update_master(Room& room);
    void close_room_if_empty(Room& room);
    void publish_room(Room& room);
    // Sends the peer to the server that holds `entry`'s room, for `op`; false when that
    // server's address is unknown.
    bool redirect(Session& s, const DirectoryEntry& entry, Operation op);
    void push_lobby(const std::string& version);

    // Merges `update` into `target`, a table of `room`; false, with the sender told, when the
    // result would break a limit.
    bool merge_properties(Session& s, Room& room, ValueTable& target, const ValueTable& update);
    // The size of the room's joined_room for a newcomer, with room for the players and the
    // scene name it may still get: kept within the server's message size.
    std::size_t join_data_bytes(const Room& room) const;
    // Keeps a spawn or buffered call for late joiners, in place of `replaced` (an entry of
    // room.replay, or null); false, with the sender told, when the room or the sender's
    // address holds all it may.
    bool keep_for_late_joiners(Session& s, Room& room, Operation op, ReplayEntry entry,
                               const ReplayEntry* replaced);
    template <class Pred>
    void drop_replay(Room& room, Pred&& pred);
    void send_room_list(std::span<const PeerId> peers, const std::string& version);
    void fail(Session& s, Operation op, ErrorCode code, std::string message);
    // Tells the peer why and closes it. The caller counts the reason.
    void kick(Session& s, ErrorCode code, const std::string& message);
    // Forgets a session that is gone: its room place (kept for the TTL when `keep_slot`),
    // its version's and address's counts. `s` dangles afterwards.
    void end_session(Session& s, bool keep_slot);
    void set_in_lobby(Session& s, bool in_lobby);
    // A session of `version` starts (+1) or ends (-1); a version nobody uses is forgotten.
    void count_online(const std::string& version, int delta);
    void send(PeerId peer, const ServerMessage& message, Channel channel = Channel::reliable);
    // An answer the peer waits for: it and what is queued before it leave now, not at the tick.
    void answer(PeerId peer, const ServerMessage& message);
    void close_peer(PeerId peer);
    void send_bytes(PeerId peer, std::span<const std::uint8_t> bytes, Channel channel);
    // To every active player of the room except `except` (0: nobody excepted).
    void broadcast(Room& room, const ServerMessage& message, std::int32_t except,
                   Channel channel = Channel::reliable);
    void broadcast_bytes(Room& room, std::span<const std::uint8_t> bytes, std::int32_t except,
                         Channel channel);
    Session* session(PeerId peer);
    std::uint64_t new_token();

    ServerConfig m_config;
    ServerLink& m_link;
    Directory& m_directory;
    ServerStats m_stats;
    Outbox m_outbox;
    std::int64_t m_next_send_ms = 0;
    std::uint32_t m_send_slot = 0;
    static constexpr std::int64_t never = INT64_MAX;
    std::int64_t m_next_handshake_check_ms = never;  // earliest hello deadline, or later
    std::int64_t m_next_expiry_check_ms = never;     // earliest kept slot's end, or later
    struct Placement {
        std::string version;
        std::string name;
        std::int64_t deadline_ms = 0;
    };
    std::vector<Placement> m_placements;  // rooms placed on other servers, creator on the way
    std::unordered_map<PeerId, Session> m_sessions;
    std::map<RoomKey, std::unique_ptr<Room>> m_rooms;
    // Game versions are a client's free choice: each is kept only while a session uses it,
    // and the lobby's pushes visit only the versions with someone in the lobby.
    std::map<std::string, std::uint32_t> m_online;                 // ready sessions by version
    std::map<std::string, std::set<PeerId>> m_lobby;               // lobby sessions by version
    std::map<std::string, std::uint64_t> m_pushed_revision;        // of versions in m_lobby
    std::unordered_map<PeerAddress, std::uint32_t> m_per_address;  // sessions by address
    struct AddressUsage {
        std::size_t rooms = 0;  // created from there and not yet closed
        std::size_t buffered_bytes = 0;
    };
    std::unordered_map<PeerAddress, AddressUsage> m_addresses;  // only addresses holding some
    void release_address(PeerAddress address, std::size_t rooms, std::size_t bytes);
    std::size_t m_released_bytes = 0;      // of buffers, since the allocator was last trimmed
    std::size_t m_player_entry_bytes = 0;  // one more player in joined_room, at most (no props)
    std::int64_t m_last_push_ms = 0;
    std::int64_t m_now_ms = 0;
    std::uint64_t m_room_serial = 0;
    std::mt19937_64 m_tokens;
    // Reused on every relayed message, so that forwarding allocates nothing.
    std::vector<std::uint8_t> m_relay_bytes;
    std::vector<PeerId> m_targets;
};

}  // namespace fintide::net
