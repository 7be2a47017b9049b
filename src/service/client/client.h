#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "service/protocol/messages.h"
#include "service/transport/link.h"

namespace fintide::net {

// The client's connection state. A new client is in `created`, which no later state returns
// to: after a disconnect it is `disconnected`.
enum class ClientState : std::uint8_t {
    created,
    connecting,    // transport connecting
    initializing,  // connected; handshake sent, no answer yet
    connected,     // handshake done, in neither lobby nor room
    joining_lobby,
    joined_lobby,
    joining,  // create, join or rejoin sent
    joined,   // in a room
    leaving,
    disconnecting,
    disconnected,
};
const char* client_state_name(ClientState state);

struct ClientSettings {
    std::string app_id = "fintide";
    std::int64_t ping_interval_ms = 2000;
    // Redirects followed for one operation before it fails with room_on_other_server.
    int max_redirects = 3;
    // Messages held while dispatch is suspended; one more closes the connection instead of
    // growing the queue (a game that never resumes must not eat the machine's memory).
    std::size_t max_queued = 20000;
};

struct ClientPlayer {
    std::int32_t actor = 0;
    std::string name;
    bool active = true;
    ValueTable properties;
};

struct ClientRoom {
    std::string name;
    RoomOptions options;  // options.properties: the room's properties as last known
    std::map<std::int32_t, ClientPlayer> players;
    std::int32_t master = 0;
    std::string scene;
    std::uint64_t token = 0;
};

// What the client reports, in the order the server sent it. Every call comes from
// Client::dispatch, so from the thread that calls it.
class ClientListener {
public:
    virtual ~ClientListener() = default;
    virtual void on_connected() {}
    virtual void on_connection_failed(ErrorCode /*code*/, const std::string& /*message*/) {}
    virtual void on_disconnected(ErrorCode /*code*/, const std::string& /*message*/) {}
    virtual void on_joined_lobby() {}
    virtual void on_room_list() {}
    virtual void on_counts() {}
    virtual void on_room_created() {}
    virtual void on_joined_room() {}
    virtual void on_create_room_failed(ErrorCode /*code*/, const std::string& /*message*/) {}
    virtual void on_join_room_failed(ErrorCode /*code*/, const std::string& /*message*/) {}
    virtual void on_join_random_failed(ErrorCode /*code*/, const std::string& /*message*/) {}
    virtual void on_operation_failed(Operation /*op*/, ErrorCode /*code*/,
                                     const std::string& /*message*/) {}
    virtual void on_left_room() {}
    virtual void on_player_entered(const ClientPlayer& /*player*/) {}
    // `inactive`: dropped with the slot kept; the player may come back.
    virtual void on_player_left(const ClientPlayer& /*player*/, bool /*inactive*/) {}
    virtual void on_master_switched(const ClientPlayer& /*master*/) {}
    virtual void on_room_properties_changed(const ValueTable& /*changed*/) {}
    virtual void on_player_properties_changed(const ClientPlayer& /*player*/,
                                              const ValueTable& /*changed*/) {}
    virtual void on_level_changed(const std::string& /*scene*/) {}
    virtual void on_rpc(const RpcEvent& /*call*/) {}
    virtual void on_spawn(const SpawnEvent& /*spawn*/) {}
    virtual void on_destroy(std::int32_t /*view_id*/) {}
    virtual void on_stream(const StreamEvent& /*stream*/) {}
};

// The service's client, independent of transport and engine: it keeps the connection state,
// the room and its players, and reports what arrives through dispatch(). Incoming messages
// wait in a queue while dispatch is suspended, and nothing is lost.
class Client {
public:
    explicit Client(std::unique_ptr<ClientLink> link, ClientSettings settings = {});
    ~Client();

    void connect(const std::string& game_version, const std::string& nickname);
    // Leaves the room for good first, if in one; only a lost connection keeps the slot.
    void disconnect();

    // Moves bytes: reads the link into the queue (also while suspended, so the connection
    // stays alive), sends pings. `now_ms` is the client's own monotonic clock.
    void service(std::int64_t now_ms);
    // Reports queued messages to `listener` until the queue is empty or dispatch is suspended.
    void dispatch(ClientListener& listener);
    void set_suspended(bool suspended) { m_suspended = suspended; }
    bool suspended() const { return m_suspended; }
    std::size_t queued() const { return m_queue.size(); }

    // Operations. Each is refused (false, nothing sent) in a state where it makes no sense.
    bool join_lobby();
    bool create_room(const std::string& name, const RoomOptions& options);
    bool join_room(const std::string& name);
    bool join_random();
    // Takes back this client's last slot in the room it dropped from, within the room's TTL.
    bool rejoin_room();
    // The same for a slot another client (an earlier connection of this player) held.
    bool rejoin_room(const std::string& room, std::uint64_t token);
    bool leave_room();
    void set_nickname(const std::string& name);
    // One update, applied here at once and broadcast by the server; null removes a key.
    bool set_room_properties(const ValueTable& update);
    bool set_local_player_properties(const ValueTable& update);
    // Sends a call to the others; returns true when the caller must also run it locally
    // (targets all / all_buffered, or master_client while this client is the master).
    bool rpc(std::int32_t view_id, RpcTarget target, const std::string& method,
             const ValueArray& args);
    // A view id in this client's range for a new spawned object; 0 when not in a room.
    std::int32_t allocate_view_id();
    bool spawn(std::int32_t view_id, const std::string& template_name, Vec3 position, Quat rotation,
               std::uint8_t group);
    bool destroy(std::int32_t view_id);
    bool write_stream(std::int32_t view_id, const ValueArray& values);
    bool load_level(const std::string& scene);
    // Raw access for tests and tools; no checks.
    void send_message(const ClientMessage& message, Channel channel = Channel::reliable);

    // State.
    ClientState state() const { return m_state; }
    bool is_connected() const;
    bool is_connecting() const;
    bool in_room() const { return m_state == ClientState::joined; }
    bool in_lobby() const { return m_state == ClientState::joined_lobby; }
    const std::string& nickname() const { return m_nickname; }
    const std::string& game_version() const { return m_version; }
    std::int32_t local_actor() const { return m_actor; }
    bool is_master() const { return in_room() && m_room && m_room->master == m_actor; }
    const ClientRoom* room() const { return m_room ? &*m_room : nullptr; }
    // The room as it was when the connection closed in it; null after a new connect().
    const ClientRoom* dropped_room() const { return m_dropped ? &*m_dropped : nullptr; }
    const ClientPlayer* player(std::int32_t actor) const;
    const std::vector<RoomListEntry>& room_list() const { return m_room_list; }
    std::uint32_t players_online() const { return m_players_online; }
    std::uint32_t room_count() const { return m_room_count; }
    // Server time now, ms, from the last pong; 0 before the handshake.
    std::int64_t server_time_ms() const { return m_now + m_server_offset; }
    std::int32_t rtt_ms() const { return m_rtt; }
    std::uint64_t malformed() const { return m_malformed; }
    // Messages not sent for being over the wire's maximum size.
    std::uint64_t oversized() const { return m_oversized; }
    const std::string& last_room_name() const { return m_last_room; }
    // The token that takes the last room's slot back; 0 after leaving the room on purpose.
    std::uint64_t last_token() const { return m_last_token; }
    // This client's actor number in the last room it entered.
    std::int32_t last_actor() const { return m_last_actor; }
    // Messages dropped with the connection because the queue was full.
    bool queue_overflowed() const { return m_overflowed; }

private:
    struct LinkClosed {};
    using Queued = std::variant<ServerMessage, LinkClosed>;

    void apply(ServerMessage& message, ClientListener& listener);
    // One message from the server, by kind.
    void on(Welcome& m, ClientListener& listener);
    void on(DisconnectNotice& m, ClientListener& listener);
    void on(Counts& m, ClientListener& listener);
    void on(LobbyJoined&, ClientListener& listener);
    void on(RoomListMore& m, ClientListener& listener);
    void on(RoomList& m, ClientListener& listener);
    void on(OperationFailed& m, ClientListener& listener);
    void on(PlayerEntered& m, ClientListener& listener);
    void on(PlayerLeft& m, ClientListener& listener);
    void on(MasterChanged& m, ClientListener& listener);
    void on(RoomPropertiesChanged& m, ClientListener& listener);
    void on(PlayerPropertiesChanged& m, ClientListener& listener);
    void on(RpcEvent& m, ClientListener& listener);
    void on(SpawnEvent& m, ClientListener& listener);
    void on(DestroyEvent& m, ClientListener& listener);
    void on(StreamEvent& m, ClientListener& listener);
    void on(LevelChanged& m, ClientListener& listener);
    void on(LeftRoom&, ClientListener& listener);
    void on(JoinedRoom& m, ClientListener& listener) { enter_room(m, listener); }
    void on(Redirect& m, ClientListener& listener) { follow(m, listener); }
    void on(Pong&, ClientListener&) {}  // read on arrival, in receive()
    void closed(ClientListener& listener);
    // One message off the wire: decoded, then queued (a pong is read at once).
    void receive(std::span<const std::uint8_t> bytes);
    void enter_room(JoinedRoom& joined, ClientListener& listener);
    // False, with nothing sent, when not connected or the message is over the wire maximum.
    bool send(const ClientMessage& message, Channel channel = Channel::reliable);
    // A room operation is sent: remembered so that a redirect can send it again elsewhere.
    bool may_start_room_operation() const;
    void begin_room_operation(Operation op, ClientMessage message);
    void follow(const Redirect& redirect, ClientListener& listener);
    void room_operation_failed(Operation op, ErrorCode code, const std::string& message,
                               ClientListener& listener);
    // The oldest property write not yet answered was refused: its keys go back.
    void undo_property_write(ClientListener& listener);

    std::unique_ptr<ClientLink> m_link;
    ClientSettings m_settings;
    ClientState m_state = ClientState::created;
    std::string m_version;
    std::string m_nickname;
    std::deque<Queued> m_queue;
    bool m_suspended = false;
    bool m_link_open = false;
    bool m_welcomed = false;
    bool m_overflowed = false;
    ErrorCode m_close_code = ErrorCode::ok;
    std::string m_close_message;

    std::optional<ClientRoom> m_room;
    std::optional<ClientRoom> m_dropped;
    std::int32_t m_actor = 0;
    std::string m_last_room;
    std::uint64_t m_last_token = 0;
    std::int32_t m_last_actor = 0;
    std::int32_t m_next_view = 1;
    std::map<std::int32_t, std::uint32_t> m_out_sequence;
    std::map<std::int32_t, std::uint32_t> m_in_sequence;
    // This client's property writes in the order sent, until the server takes (echoes) or
    // refuses each; `before`: the values they replaced here.
    struct PropertyWrite {
        bool room = false;  // else this client's own player
        ValueTable before;
    };
    std::deque<PropertyWrite> m_property_writes;
    std::vector<RoomListEntry> m_room_list;
    std::vector<RoomListEntry> m_list_pages;  // room_list_more pages, until their room_list
    static constexpr std::size_t max_pending_rooms = 20000;
    std::uint32_t m_players_online = 0;
    std::uint32_t m_room_count = 0;

    std::int64_t m_now = 0;
    std::int64_t m_server_offset = 0;
    std::int64_t m_next_ping = 0;
    std::int32_t m_rtt = 0;
    bool m_have_rtt = false;
    std::uint64_t m_malformed = 0;
    std::uint64_t m_oversized = 0;
    std::vector<std::span<const std::uint8_t>> m_parts;  // scratch for split batches

    // The room operation in flight, as the game asked for it, and where a redirect took it.
    Operation m_room_op = Operation::join_room;
    ClientMessage m_room_message;
    int m_redirects = 0;
    bool m_redirecting = false;  // connecting to the server a redirect named
};

}  // namespace fintide::net
