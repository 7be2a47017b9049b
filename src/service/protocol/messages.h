#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "values/value.h"

namespace fintide::net {

// Every message is one packet: a type byte, then the fields below in order. The numbers are
// the wire's; never reuse one. docs/protocol.md describes each field's encoding.
enum class MessageType : std::uint8_t {
    // client → server
    hello = 1,
    join_lobby = 2,
    leave_lobby = 3,
    create_room = 4,
    join_room = 5,
    join_random = 6,
    rejoin_room = 7,
    leave_room = 8,
    set_room_properties = 9,
    set_player_properties = 10,
    set_nickname = 11,
    rpc = 12,
    spawn = 13,
    destroy = 14,
    stream = 15,
    load_level = 16,
    ping = 17,
    // server → client
    welcome = 64,
    disconnect_notice = 65,
    counts = 66,
    lobby_joined = 67,
    room_list = 68,
    operation_failed = 69,
    joined_room = 70,
    player_entered = 71,
    player_left = 72,
    master_changed = 73,
    room_properties_changed = 74,
    player_properties_changed = 75,
    rpc_event = 76,
    spawn_event = 77,
    destroy_event = 78,
    stream_event = 79,
    level_changed = 80,
    pong = 81,
    left_room = 82,
    redirect = 83,
    room_list_more = 84,
    // framing (server → client): several messages in one packet; see batch.h
    batch = 127,
};

enum class RpcTarget : std::uint8_t {
    all = 0,              // everyone in the room, the sender included
    others = 1,           // everyone but the sender
    all_buffered = 2,     // all, and kept for late joiners
    others_buffered = 3,  // others, and kept for late joiners
    master_client = 4,    // the master client only (the sender too if it is the master)
};
inline constexpr std::uint8_t rpc_target_count = 5;

// The operation an OperationFailed answers.
enum class Operation : std::uint8_t {
    create_room = 0,
    join_room = 1,
    join_random = 2,
    rejoin_room = 3,
    set_properties = 4,
    rpc = 5,
    spawn = 6,
    destroy = 7,
    load_level = 8,
    join_lobby = 9,
};
inline constexpr std::uint8_t operation_count = 10;

enum class ErrorCode : std::uint16_t {
    ok = 0,
    // handshake
    protocol_mismatch = 1,
    app_mismatch = 2,
    bad_hello = 3,
    server_full = 4,
    // rooms
    room_name_taken = 10,
    room_not_found = 11,
    room_full = 12,
    room_closed = 13,
    no_match_found = 14,
    already_in_room = 15,
    not_in_room = 16,
    invalid_argument = 17,
    not_allowed = 18,
    rejoin_refused = 19,
    room_on_other_server = 20,
    actors_exhausted = 21,
    unknown_view = 22,
    view_exists = 23,
    // disconnect reasons
    message_too_large = 30,
    rate_limit = 31,
    too_many_properties = 32,
    handshake_timeout = 33,
    server_shutdown = 34,
    replaced = 35,  // the same player rejoined from another connection
};

// Transport channels: operations, properties and remote calls go reliable and ordered;
// serialization streams go unreliable and sequenced.
enum class Channel : std::uint8_t { reliable = 0, unreliable = 1 };

struct RoomOptions {
    std::uint8_t max_players = 0;    // 0: the server's maximum
    std::int32_t player_ttl_ms = 0;  // how long a dropped player's slot is kept; 0: not kept
    bool open = true;
    bool visible = true;
    std::vector<std::string> lobby_keys;  // room properties shown in the lobby's list
    ValueTable properties;                // initial room properties (only in create_room)
};

struct PlayerInfo {
    std::int32_t actor = 0;
    std::string name;
    bool active = true;  // false while a dropped player's slot is kept
    ValueTable properties;
};

struct RoomListEntry {
    std::string name;
    ValueTable properties;  // the lobby-visible ones only
    std::uint16_t players = 0;
    std::uint8_t max_players = 0;
    bool open = true;
};

// --- client → server ---
struct Hello {
    std::uint32_t magic = 0;
    std::uint16_t version = 0;
    std::string app_id;
    std::string game_version;
    std::string nickname;
};
struct JoinLobby {};
struct LeaveLobby {};
struct CreateRoom {
    std::string name;  // empty: the server picks a unique one
    RoomOptions options;
};
struct JoinRoom {
    std::string name;
};
struct JoinRandom {};
struct RejoinRoom {
    std::string name;
    std::uint64_t token = 0;  // from JoinedRoom
};
struct LeaveRoom {};
struct SetRoomProperties {
    ValueTable properties;  // a null value removes the key
};
struct SetPlayerProperties {
    std::int32_t actor = 0;  // must be the sender's own actor
    ValueTable properties;
};
struct SetNickname {
    std::string name;
};
struct RpcRequest {
    std::int32_t view_id = 0;
    RpcTarget target = RpcTarget::all;
    std::string method;
    ValueArray args;
};
struct SpawnRequest {
    std::int32_t view_id = 0;  // in the sender's range: actor * view_id_base + n
    std::string template_name;
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    std::uint8_t group = 0;
};
struct DestroyRequest {
    std::int32_t view_id = 0;
};
struct StreamWrite {
    std::int32_t view_id = 0;
    std::uint32_t sequence = 0;  // per view, increasing (wraps)
    ValueArray values;
};
struct LoadLevel {
    std::string scene;
};
struct Ping {
    std::int64_t client_time_ms = 0;
};

// --- server → client ---
struct Welcome {
    std::int64_t server_time_ms = 0;
    std::uint32_t players_online = 0;
    std::uint32_t rooms = 0;
};
struct DisconnectNotice {
    ErrorCode code = ErrorCode::ok;
    std::string message;
};
struct Counts {
    std::uint32_t players_online = 0;
    std::uint32_t rooms = 0;
};
struct LobbyJoined {};
struct RoomList {
    std::vector<RoomListEntry> rooms;
};
// Rooms of a list too long for one message: they follow the rooms of the room_list that
// completes them (sent last, so that a client that knows only room_list shows its rooms).
struct RoomListMore {
    std::vector<RoomListEntry> rooms;
};
struct OperationFailed {
    Operation operation = Operation::create_room;
    ErrorCode code = ErrorCode::ok;
    std::string message;
};
struct JoinedRoom {
    std::string name;
    bool created = false;
    bool rejoined = false;
    std::int32_t actor = 0;
    std::uint64_t token = 0;  // present it with RejoinRoom within the player TTL
    std::int32_t master = 0;
    std::string scene;                // the room's level; empty until the master loads one
    RoomOptions options;              // options.properties holds the room's properties
    std::vector<PlayerInfo> players;  // every slot, the joiner's own included
};
struct PlayerEntered {
    PlayerInfo player;
    bool rejoined = false;
};
struct PlayerLeft {
    std::int32_t actor = 0;
    bool inactive = false;  // true: dropped, slot kept for the TTL; false: gone for good
};
struct MasterChanged {
    std::int32_t actor = 0;
};
struct RoomPropertiesChanged {
    std::int32_t sender = 0;
    ValueTable properties;
};
struct PlayerPropertiesChanged {
    std::int32_t sender = 0;
    std::int32_t actor = 0;
    ValueTable properties;
};
struct RpcEvent {
    std::int32_t sender = 0;  // stamped by the server
    std::int32_t view_id = 0;
    std::string method;
    ValueArray args;
};
struct SpawnEvent {
    std::int32_t owner = 0;
    std::int32_t view_id = 0;
    std::string template_name;
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    std::uint8_t group = 0;
};
struct DestroyEvent {
    std::int32_t view_id = 0;
};
struct StreamEvent {
    std::int32_t sender = 0;
    std::int32_t view_id = 0;
    std::uint32_t sequence = 0;
    ValueArray values;
};
struct LevelChanged {
    std::string scene;
};
struct Pong {
    std::int64_t client_time_ms = 0;
    std::int64_t server_time_ms = 0;
};
struct LeftRoom {};
// The room an operation needs lives on another server (or shard): connect there, send hello,
// then send the operation again for `room`.
struct Redirect {
    std::string host;                            // empty: the host this connection already goes to
    std::uint16_t port = 0;                      // 1-65535
    Operation operation = Operation::join_room;  // create, join, join_random or rejoin
    std::string room;                            // the room to create or join there
};

using ClientMessage =
    std::variant<Hello, JoinLobby, LeaveLobby, CreateRoom, JoinRoom, JoinRandom, RejoinRoom,
                 LeaveRoom, SetRoomProperties, SetPlayerProperties, SetNickname, RpcRequest,
                 SpawnRequest, DestroyRequest, StreamWrite, LoadLevel, Ping>;
using ServerMessage =
    std::variant<Welcome, DisconnectNotice, Counts, LobbyJoined, RoomList, OperationFailed,
                 JoinedRoom, PlayerEntered, PlayerLeft, MasterChanged, RoomPropertiesChanged,
                 PlayerPropertiesChanged, RpcEvent, SpawnEvent, DestroyEvent, StreamEvent,
                 LevelChanged, Pong, LeftRoom, Redirect, RoomListMore>;

enum class DecodeError : std::uint8_t {
    none,
    empty,
    too_large,
    unknown_type,    // not a message type of this direction
    invalid,         // truncated, a length/count/enum out of range, a bad value tag
    trailing_bytes,  // a valid message followed by extra bytes
};
const char* decode_error_name(DecodeError error);

template <class M>
struct Decoded {
    std::optional<M> message;
    DecodeError error = DecodeError::none;
    explicit operator bool() const { return message.has_value(); }
};

std::vector<std::uint8_t> encode(const ClientMessage& message);
std::vector<std::uint8_t> encode(const ServerMessage& message);

// Untrusted bytes in: never asserts, never allocates beyond a small multiple of the input.
Decoded<ClientMessage> decode_client(std::span<const std::uint8_t> bytes);
Decoded<ServerMessage> decode_server(std::span<const std::uint8_t> bytes);

// The server's forwarding path for streams, the commonest message by far: a stream write is
// checked in place and forwarded as the same bytes with the sender stamped, its values never
// built. peek_stream_write accepts exactly the bytes decode_client accepts as a StreamWrite.
struct StreamWriteHeader {
    std::int32_t view_id = 0;
    std::uint32_t sequence = 0;
};
bool is_stream_write(std::span<const std::uint8_t> bytes);
std::optional<StreamWriteHeader> peek_stream_write(std::span<const std::uint8_t> bytes);
// Writes into `out` (replacing its contents, keeping its capacity) the StreamEvent that
// forwards `write`, bytes that peek_stream_write accepted: what encode() makes of that event.
void stamp_stream_event(std::span<const std::uint8_t> write, std::int32_t sender,
                        std::vector<std::uint8_t>& out);

// The lobby's list as messages of at most `max_bytes` each, in the order to send them: the
// later rooms as room_list_more pages, then the room_list of the first ones. A room too big
// for a message of its own is left out and counted in `left_out`.
std::vector<std::vector<std::uint8_t>> encode_room_list(std::span<const RoomListEntry> rooms,
                                                        std::size_t max_bytes,
                                                        std::size_t& left_out);

MessageType message_type(const ClientMessage& message);
MessageType message_type(const ServerMessage& message);
const char* error_code_name(ErrorCode code);
// Operations that name a room, so that a server may send them elsewhere.
bool redirectable(Operation op);

}  // namespace fintide::net
