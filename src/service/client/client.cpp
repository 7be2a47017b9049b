#include "service/client/client.h"

#include <algorithm>
#include <iterator>

#include "service/protocol/batch.h"
#include "service/protocol/limits.h"
#include "service/protocol/value_codec.h"

namespace fintide::net {
namespace {

// What `target` holds for the keys of `update` (null: absent), so that merging it undoes it.
ValueTable values_before(const ValueTable& target, const ValueTable& update) {
    // With target {a: 1} and update {a: 2, b: 3} this gives {a: 1, b: null}. Merging that after
    // the update sets a back to 1 and erases b. It must be taken before the update is merged, or
    // the old values are gone.
    ValueTable before;
    for (const auto& [key, value] : update) {
        auto it = target.find(key);
        before[key] = it == target.end() ? Value() : it->second;
    }
    return before;
}

// A null value is an order to remove the key, so merge() stores no nulls; erasing a key that is
// absent does nothing.
void merge(ValueTable& target, const ValueTable& update) {
    for (const auto& [key, value] : update) {
        if (value.is_null()) {
            target.erase(key);
        } else {
            target[key] = value;
        }
    }
}

}  // namespace

// There is no default case, so a compiler that warns about unhandled enum values can point out a
// state added later. The "?" is reached only by a value outside the named states.
const char* client_state_name(ClientState state) {
    switch (state) {
        case ClientState::created:
            return "created";
        case ClientState::connecting:
            return "connecting";
        case ClientState::initializing:
            return "initializing";
        case ClientState::connected:
            return "connected";
        case ClientState::joining_lobby:
            return "joining lobby";
        case ClientState::joined_lobby:
            return "joined lobby";
        case ClientState::joining:
            return "joining";
        case ClientState::joined:
            return "joined";
        case ClientState::leaving:
            return "leaving";
        case ClientState::disconnecting:
            return "disconnecting";
        case ClientState::disconnected:
            return "disconnected";
    }
    return "?";
}

Client::Client(std::unique_ptr<ClientLink> link, ClientSettings settings)
    : m_link(std::move(link)), m_settings(std::move(settings)) {}

// Closes an open link without sending LeaveRoom, so unlike disconnect() this does not tell the
// server that we left for good. No listener is called.
Client::~Client() {
    if (m_link && m_link_open) {
        m_link->disconnect();
    }
}

// True from the Welcome until the connection ends, with a lobby or room operation under way as
// well. The state stays joining during a redirect, so this holds even while the link moves to
// another server.
bool Client::is_connected() const {
    switch (m_state) {
        case ClientState::connected:
        case ClientState::joining_lobby:
        case ClientState::joined_lobby:
        case ClientState::joining:
        case ClientState::joined:
        case ClientState::leaving:
            return true;
        default:
            return false;
    }
}

bool Client::is_connecting() const {
    return m_state == ClientState::connecting || m_state == ClientState::initializing;
}

// Ignored unless the client is new or the last connection is fully closed. After disconnect() that
// means dispatch() must first deliver the queued LinkClosed; a connect() made before that does
// nothing. The last room and token are kept here, so rejoin_room() can follow a dropped
// connection.
void Client::connect(const std::string& game_version, const std::string& nickname) {
    if (m_state != ClientState::created && m_state != ClientState::disconnected) {
        return;
    }
    m_version = game_version;
    m_nickname = nickname;
    m_welcomed = false;
    m_overflowed = false;
    m_dropped.reset();
    m_close_code = ErrorCode::ok;
    m_close_message.clear();
    m_queue.clear();
    m_state = ClientState::connecting;
    m_link->connect();
}

// Only starts the close: the state becomes disconnected and the listener is told when dispatch()
// reaches the LinkClosed queued here. LeaveRoom has to be sent before m_link_open is cleared,
// because send() refuses everything afterwards.
void Client::disconnect() {
    if (m_state == ClientState::created || m_state == ClientState::disconnected ||
        m_state == ClientState::disconnecting) {
        return;
    }
    if (in_room()) {
        // A disconnect we ask for is a leave for good: the room removes our objects now,
        // instead of holding them, frozen, for the slot's time-to-live. The link delivers
        // what is queued before it closes.
        send(LeaveRoom{});
        m_last_token = 0;
    }
    m_state = ClientState::disconnecting;
    m_link->disconnect();
    // The link says nothing more after a disconnect we asked for; finish it in order.
    m_link_open = false;
    m_queue.push_back(LinkClosed{});
}

// Moves network input into the queue and keeps the pings going; it calls no listener. now_ms must
// come from the same clock on each call, since round trips and ping times are differences between
// these values.
void Client::service(std::int64_t now_ms) {
    m_now = now_ms;
    LinkEvent event;
    while (m_link->poll(event)) {
        switch (event.kind) {
            case LinkEvent::Kind::connected:
                m_link_open = true;
                // A redirect repeats the Hello on the new server but leaves the state at joining,
                // so the game sees one unbroken room operation. The Ping sent with it gives an
                // early round-trip sample.
                if (m_state == ClientState::connecting || m_redirecting) {
                    if (!m_redirecting) {
                        m_state = ClientState::initializing;
                    }
                    send(Hello{protocol_magic, protocol_version, m_settings.app_id, m_version,
                               m_nickname});
                    send(Ping{m_now});
                    m_next_ping = m_now + m_settings.ping_interval_ms;
                }
                break;
            case LinkEvent::Kind::received:
                if (is_batch(event.data)) {
                    if (!split_batch(event.data, m_parts)) {
                        ++m_malformed;
                    }
                    for (std::span<const std::uint8_t> part : m_parts) {
                        receive(part);
                    }
                } else {
                    receive(event.data);
                }
                break;
            case LinkEvent::Kind::disconnected:
                // follow() cleared m_link_open, so if it is still false the new server never
                // accepted the connection. A reason that was already recorded is kept.
                if (m_redirecting && !m_link_open && m_close_message.empty()) {
                    // The server a redirect named has gone (it died since the directory
                    // listed its room): the game hears why rather than a bare drop.
                    m_close_code = ErrorCode::room_on_other_server;
                    m_close_message = "the server holding the room does not answer";
                }
                // disconnect() and the overflow in receive() clear m_link_open and queue their own
                // LinkClosed, so outside a redirect a late event from the link adds no second one.
                if (m_link_open || m_state == ClientState::connecting || m_redirecting) {
                    m_queue.push_back(LinkClosed{});
                }
                m_link_open = false;
                break;
        }
    }
    // The next ping is counted from now, not from the time it was due, so after a long gap between
    // calls one ping goes out and not one for each interval missed.
    if (m_link_open && m_state != ClientState::initializing && m_now >= m_next_ping) {
        send(Ping{m_now});
        m_next_ping = m_now + m_settings.ping_interval_ms;
    }
}

// Handles one message. Bytes that do not decode are counted in m_malformed and dropped, and the
// connection goes on. Pong is used up here; the others wait in the queue for dispatch().
void Client::receive(std::span<const std::uint8_t> bytes) {
    auto decoded = decode_server(bytes);
    if (!decoded) {
        ++m_malformed;
        return;
    }
    // Time is kept apart from the queue so that it stays true while suspended.
    if (auto* pong = std::get_if<Pong>(&*decoded.message)) {
        // A pong stamped later than our clock would give a negative round trip, so it is ignored.
        if (pong->client_time_ms <= m_now) {
            const auto sample = static_cast<std::int32_t>(m_now - pong->client_time_ms);
            // Smooths the round trip, 7 parts old to 3 parts new: 100 ms and a sample of 50 give
            // (700 + 150) / 10 = 85. The first sample is taken as it is.
            m_rtt = m_have_rtt ? (m_rtt * 7 + sample * 3) / 10 : sample;
            m_have_rtt = true;
            // Assumes the answer took half the round trip. A ping sent at 1000 and answered at
            // 1100 with server time 5000 gives 5000 + 50 - 1100 = 3950; adding that to our time
            // gives the server's, 5050.
            m_server_offset = pong->server_time_ms + sample / 2 - m_now;
        }
        return;
    }
    // A first estimate that leaves out the travel time. Once a pong has been measured, a Welcome
    // no longer replaces the better value, for example after a redirect.
    if (auto* welcome = std::get_if<Welcome>(&*decoded.message); welcome && !m_have_rtt) {
        m_server_offset = welcome->server_time_ms - m_now;
    }
    if (m_overflowed) {
        return;  // the connection is already given up
    }
    // The waiting messages are thrown away, so the game next hears of the close, with rate_limit
    // as its code. m_overflowed stays set until the next connect(), which keeps later messages
    // from filling the queue again.
    if (m_queue.size() >= m_settings.max_queued) {
        // Nobody reads: end the connection rather than hold everything the room sends.
        m_overflowed = true;
        m_queue.clear();
        m_close_code = ErrorCode::rate_limit;
        m_close_message = "too many messages waiting while delivery was suspended";
        m_state = ClientState::disconnecting;
        m_link->disconnect();
        m_link_open = false;
        m_queue.push_back(LinkClosed{});
        return;
    }
    m_queue.push_back(std::move(*decoded.message));
}

// The suspended flag is read again before each item, so a callback that suspends delivery stops it
// before the next message. The item leaves the queue before it is handled, because handlers may
// change the queue: disconnect() adds to it and closed() empties it.
void Client::dispatch(ClientListener& listener) {
    while (!m_suspended && !m_queue.empty()) {
        Queued item = std::move(m_queue.front());
        m_queue.pop_front();
        if (auto* message = std::get_if<ServerMessage>(&item)) {
            apply(*message, listener);
        } else {
            closed(listener);
        }
    }
}

// Ends the connection for the game. The two flags are copied first because the members are reset
// before any callback runs. A Welcome that was handled decides between on_disconnected and
// on_connection_failed. m_last_room and m_last_token stay, which is what makes a rejoin after a
// drop possible.
void Client::closed(ClientListener& listener) {
    const bool was_welcomed = m_welcomed;
    const bool was_in_room = m_room.has_value();
    m_state = ClientState::disconnected;
    m_link_open = false;
    m_welcomed = false;
    m_redirecting = false;
    m_have_rtt = false;
    m_dropped = std::move(m_room);
    // A moved-from optional still holds a value, so without this reset m_room would go on counting
    // as a room.
    m_room.reset();
    m_property_writes.clear();
    m_actor = 0;
    m_queue.clear();
    m_list_pages.clear();
    if (was_in_room) {
        listener.on_left_room();
    }
    if (!was_welcomed) {
        listener.on_connection_failed(m_close_code, m_close_message.empty()
                                                        ? std::string("could not connect")
                                                        : m_close_message);
    } else {
        listener.on_disconnected(m_close_code, m_close_message);
    }
}

// Replaces the room copy with the server's account of it and starts view ids and stream sequences
// afresh. State and members are complete before the callbacks, so the listener can use the room at
// once; a creator hears on_room_created before on_joined_room.
void Client::enter_room(JoinedRoom& joined, ClientListener& listener) {
    ClientRoom room;
    room.name = joined.name;
    room.options = std::move(joined.options);
    room.master = joined.master;
    room.scene = joined.scene;
    room.token = joined.token;
    for (PlayerInfo& p : joined.players) {
        room.players[p.actor] = {p.actor, std::move(p.name), p.active, std::move(p.properties)};
    }
    m_room = std::move(room);
    m_actor = joined.actor;
    m_last_room = joined.name;
    m_last_token = joined.token;
    m_last_actor = joined.actor;
    m_next_view = 1;
    m_out_sequence.clear();
    m_property_writes.clear();
    m_in_sequence.clear();
    m_state = ClientState::joined;
    if (joined.created) {
        listener.on_room_created();
    }
    listener.on_joined_room();
}

void Client::apply(ServerMessage& message, ClientListener& listener) {
    std::visit([&](auto& m) { on(m, listener); }, message);
}

void Client::on(Welcome& m, ClientListener& listener) {
    if (m_redirecting) {
        // Here for the room: the game already heard "connected".
        m_redirecting = false;
        m_players_online = m.players_online;
        m_room_count = m.rooms;
        send(m_room_message);
        return;
    }
    m_welcomed = true;
    m_state = ClientState::connected;
    m_players_online = m.players_online;
    m_room_count = m.rooms;
    listener.on_connected();
}

void Client::on(DisconnectNotice& m, ClientListener&) {
    m_close_code = m.code;
    m_close_message = std::move(m.message);
}

void Client::on(Counts& m, ClientListener& listener) {
    m_players_online = m.players_online;
    m_room_count = m.rooms;
    listener.on_counts();
}

void Client::on(LobbyJoined&, ClientListener& listener) {
    if (m_state == ClientState::joining_lobby) {
        m_state = ClientState::joined_lobby;
    }
    listener.on_joined_lobby();
}

void Client::on(RoomListMore& m, ClientListener&) {
    const std::size_t room_for =
        max_pending_rooms - std::min(max_pending_rooms, m_list_pages.size());
    m.rooms.resize(std::min(m.rooms.size(), room_for));
    std::move(m.rooms.begin(), m.rooms.end(), std::back_inserter(m_list_pages));
}

void Client::on(RoomList& m, ClientListener& listener) {
    // The list's first rooms; its later pages came before it.
    m_room_list = std::move(m.rooms);
    std::move(m_list_pages.begin(), m_list_pages.end(), std::back_inserter(m_room_list));
    m_list_pages.clear();
    listener.on_room_list();
}

void Client::on(OperationFailed& m, ClientListener& listener) {
    if (redirectable(m.operation)) {
        // After a redirect the answer names what was sent there; the game
        // hears about what it asked for.
        room_operation_failed(m_state == ClientState::joining ? m_room_op : m.operation, m.code,
                              m.message, listener);
    } else {
        if (m.operation == Operation::set_properties) {
            undo_property_write(listener);
        }
        if (m.operation == Operation::join_lobby && m_state == ClientState::joining_lobby) {
            m_state = ClientState::connected;  // free to ask again
        }
        listener.on_operation_failed(m.operation, m.code, m.message);
    }
}

void Client::on(PlayerEntered& m, ClientListener& listener) {
    if (!m_room) {
        return;
    }
    ClientPlayer& p = m_room->players[m.player.actor];
    p.actor = m.player.actor;
    p.name = m.player.name;
    p.active = true;
    if (!m.rejoined) {
        p.properties = m.player.properties;
    }
    listener.on_player_entered(p);
}

void Client::on(PlayerLeft& m, ClientListener& listener) {
    if (!m_room) {
        return;
    }
    auto it = m_room->players.find(m.actor);
    if (it == m_room->players.end()) {
        return;
    }
    ClientPlayer gone = it->second;
    gone.active = false;
    if (m.inactive) {
        it->second.active = false;
    } else {
        m_room->players.erase(it);
    }
    listener.on_player_left(gone, m.inactive);
}

void Client::on(MasterChanged& m, ClientListener& listener) {
    if (!m_room) {
        return;
    }
    m_room->master = m.actor;
    if (const ClientPlayer* p = player(m.actor)) {
        listener.on_master_switched(*p);
    }
}

void Client::on(RoomPropertiesChanged& m, ClientListener& listener) {
    if (!m_room) {
        return;
    }
    if (m.sender == m_actor && !m_property_writes.empty()) {
        m_property_writes.pop_front();  // our write, taken
    }
    merge(m_room->options.properties, m.properties);
    listener.on_room_properties_changed(m.properties);
}

void Client::on(PlayerPropertiesChanged& m, ClientListener& listener) {
    if (!m_room) {
        return;
    }
    if (m.sender == m_actor && !m_property_writes.empty()) {
        m_property_writes.pop_front();  // our write, taken
    }
    auto it = m_room->players.find(m.actor);
    if (it == m_room->players.end()) {
        return;
    }
    merge(it->second.properties, m.properties);
    listener.on_player_properties_changed(it->second, m.properties);
}

void Client::on(RpcEvent& m, ClientListener& listener) {
    if (m_room) {
        listener.on_rpc(m);
    }
}

void Client::on(SpawnEvent& m, ClientListener& listener) {
    if (!m_room) {
        return;
    }
    if (m.owner == m_actor) {
        // Our own objects, replayed after a rejoin: new ids must not collide.
        m_next_view = std::max(m_next_view, m.view_id % view_id_base + 1);
    }
    listener.on_spawn(m);
}

void Client::on(DestroyEvent& m, ClientListener& listener) {
    if (m_room) {
        m_in_sequence.erase(m.view_id);
        listener.on_destroy(m.view_id);
    }
}

void Client::on(StreamEvent& m, ClientListener& listener) {
    if (!m_room) {
        return;
    }
    auto [it, fresh] = m_in_sequence.try_emplace(m.view_id, m.sequence);
    if (!fresh) {
        if (static_cast<std::int32_t>(m.sequence - it->second) <= 0) {
            return;  // stale: a newer one was already read
        }
        it->second = m.sequence;
    }
    listener.on_stream(m);
}

void Client::on(LevelChanged& m, ClientListener& listener) {
    if (!m_room) {
        return;
    }
    m_room->scene = m.scene;
    listener.on_level_changed(m.scene);
}

void Client::on(LeftRoom&, ClientListener& listener) {
    if (m_state == ClientState::leaving) {
        m_state = ClientState::connected;
    }
    listener.on_left_room();
}

// Frees the client for another room operation and picks the callback by operation; join_room and
// rejoin_room share the default. The state returns to connected even if the operation began in the
// lobby.
void Client::room_operation_failed(Operation op, ErrorCode code, const std::string& message,
                                   ClientListener& listener) {
    if (m_state == ClientState::joining) {
        m_state = ClientState::connected;
    }
    switch (op) {
        case Operation::create_room:
            listener.on_create_room_failed(code, message);
            break;
        case Operation::join_random:
            listener.on_join_random_failed(code, message);
            break;
        default:
            listener.on_join_room_failed(code, message);
            break;
    }
}

// Moves a pending room operation to the server that holds the room. The steps are: retarget the
// link, rewrite m_room_message, reconnect; service() then sends Hello and the Welcome handler
// sends the message. max_redirects stops servers from passing the client around without end.
void Client::follow(const Redirect& redirect, ClientListener& listener) {
    if (m_state != ClientState::joining || m_redirects >= m_settings.max_redirects ||
        !m_link->retarget(redirect.host, redirect.port)) {
        room_operation_failed(m_room_op, ErrorCode::room_on_other_server,
                              "the room is on a server this client cannot reach", listener);
        return;
    }
    ++m_redirects;
    // What the new server is asked: the same operation, for the room this one chose.
    switch (redirect.operation) {
        case Operation::create_room:
            // Changing only the name keeps the room options the game asked for.
            if (auto* create = std::get_if<CreateRoom>(&m_room_message)) {
                create->name = redirect.room;
            } else {
                m_room_message = CreateRoom{redirect.room, {}};
            }
            break;
        case Operation::rejoin_room:
            m_room_message = RejoinRoom{redirect.room, m_last_token};
            break;
        default:
            m_room_message = JoinRoom{redirect.room};  // a random join's pick, by name
            break;
    }
    // Until the new connection opens, send() refuses messages and service() sends no pings.
    m_link_open = false;
    m_redirecting = true;
    m_link->connect();
}

// --- operations ---

bool Client::may_start_room_operation() const {
    // The server answers in order, so a request sent before the lobby's answer comes after it.
    return m_state == ClientState::connected || m_state == ClientState::joining_lobby ||
           m_state == ClientState::joined_lobby;
}

void Client::begin_room_operation(Operation op, ClientMessage message) {
    m_state = ClientState::joining;
    m_room_op = op;
    m_redirects = 0;
    m_room_message = std::move(message);
    send(m_room_message);
}

// False means the message did not go out, because the link is closed or the encoding is too large;
// the latter is counted in m_oversized. True means only that the link was given the message, not
// that the server accepted it.
bool Client::send(const ClientMessage& message, Channel channel) {
    if (!m_link_open) {
        return false;
    }
    const auto bytes = encode(message);
    // No server takes more; a transport would drop it without a word.
    if (bytes.size() > max_message_bytes) {
        ++m_oversized;
        return false;
    }
    m_link->send(channel, bytes);
    return true;
}

void Client::send_message(const ClientMessage& message, Channel channel) {
    send(message, channel);
}

bool Client::join_lobby() {
    if (m_state != ClientState::connected) {
        return false;
    }
    m_state = ClientState::joining_lobby;
    send(JoinLobby{});
    return true;
}

bool Client::create_room(const std::string& name, const RoomOptions& options) {
    if (!may_start_room_operation()) {
        return false;
    }
    if (name.size() > max_name_bytes || !table_within_limits(options.properties)) {
        return false;
    }
    begin_room_operation(Operation::create_room, CreateRoom{name, options});
    return true;
}

bool Client::join_room(const std::string& name) {
    if (!may_start_room_operation()) {
        return false;
    }
    if (name.size() > max_name_bytes) {
        return false;
    }
    begin_room_operation(Operation::join_room, JoinRoom{name});
    return true;
}

bool Client::join_random() {
    if (!may_start_room_operation()) {
        return false;
    }
    begin_room_operation(Operation::join_random, JoinRandom{});
    return true;
}

bool Client::rejoin_room() {
    if (!may_start_room_operation() || m_last_token == 0) {
        return false;
    }
    begin_room_operation(Operation::rejoin_room, RejoinRoom{m_last_room, m_last_token});
    return true;
}

bool Client::rejoin_room(const std::string& room, std::uint64_t token) {
    if (token == 0 || room.size() > max_name_bytes) {
        return false;
    }
    m_last_room = room;
    m_last_token = token;
    return rejoin_room();
}

// The room copy goes at once, before the server answers, and the state stays leaving until
// LeftRoom arrives. Clearing the token gives up the right to rejoin.
bool Client::leave_room() {
    if (!in_room()) {
        return false;
    }
    m_state = ClientState::leaving;
    m_room.reset();
    m_property_writes.clear();
    m_actor = 0;
    m_last_token = 0;
    send(LeaveRoom{});
    return true;
}

// The name is kept even when it cannot be sent, and a Hello after a redirect carries it. A new
// connect() replaces it with its own argument.
void Client::set_nickname(const std::string& name) {
    m_nickname = name.substr(0, max_name_bytes);
    send(SetNickname{m_nickname});
}

// The new values show here at once, before the server answers. The undo values are recorded only
// after a successful send, because answers are matched to writes by order alone: an entry that was
// never sent would shift all that follow.
bool Client::set_room_properties(const ValueTable& update) {
    if (!in_room() || !table_within_limits(update)) {
        return false;
    }
    if (!send(SetRoomProperties{update})) {
        return false;
    }
    m_property_writes.push_back({true, values_before(m_room->options.properties, update)});
    merge(m_room->options.properties, update);
    return true;
}

bool Client::set_local_player_properties(const ValueTable& update) {
    if (!in_room() || !table_within_limits(update)) {
        return false;
    }
    if (!send(SetPlayerProperties{m_actor, update})) {
        return false;
    }
    ValueTable& mine = m_room->players[m_actor].properties;
    m_property_writes.push_back({false, values_before(mine, update)});
    merge(mine, update);
    return true;
}

// The result says whether the call also concerns this client, not whether it was sent: a call
// meant only for others returns false even when it goes out. A master calling master_client sends
// nothing and gets true.
bool Client::rpc(std::int32_t view_id, RpcTarget target, const std::string& method,
                 const ValueArray& args) {
    if (!in_room() || method.empty() || method.size() > max_method_bytes ||
        !value_within_limits(Value(args))) {
        return false;
    }
    const bool local = target == RpcTarget::all || target == RpcTarget::all_buffered ||
                       (target == RpcTarget::master_client && is_master());
    if (!(target == RpcTarget::master_client && is_master()) &&
        !send(RpcRequest{view_id, target, method, args})) {
        return false;
    }
    return local;
}

// Each actor numbers its objects from 1 to view_id_base - 1 in its own range, so clients need not
// ask each other: actor 3 begins at 3 * view_id_base + 1. 0 means no id, either outside a room or
// with the range used up.
std::int32_t Client::allocate_view_id() {
    if (!in_room() || m_next_view >= view_id_base) {
        return 0;
    }
    return m_actor * view_id_base + m_next_view++;
}

// The caller supplies the view id, as from allocate_view_id(). Nothing is recorded here and the
// listener is not called.
bool Client::spawn(std::int32_t view_id, const std::string& template_name, Vec3 position,
                   Quat rotation, std::uint8_t group) {
    if (!in_room() || template_name.empty() || template_name.size() > max_name_bytes) {
        return false;
    }
    send(SpawnRequest{view_id, template_name, position, rotation, group});
    return true;
}

bool Client::destroy(std::int32_t view_id) {
    if (!in_room()) {
        return false;
    }
    // Drops the counter with the object; a view written again under this id starts at sequence 1.
    m_out_sequence.erase(view_id);
    send(DestroyRequest{view_id});
    return true;
}

bool Client::write_stream(std::int32_t view_id, const ValueArray& values) {
    if (!in_room() || !value_within_limits(Value(values))) {
        return false;
    }
    // The first write gets 1. The counter moves only after a successful send, so a refused write
    // uses up no number. The channel is unreliable, and the receiver uses the sequence to drop
    // updates that arrive late.
    const std::uint32_t sequence = m_out_sequence[view_id] + 1;
    if (!send(StreamWrite{view_id, sequence, values}, Channel::unreliable)) {
        return false;
    }
    m_out_sequence[view_id] = sequence;
    return true;
}

// Only the master may change the scene. Our copy changes at once, while on_level_changed comes
// with the server's LevelChanged.
bool Client::load_level(const std::string& scene) {
    if (!is_master() || scene.size() > max_name_bytes) {
        return false;
    }
    m_room->scene = scene;
    send(LoadLevel{scene});
    return true;
}

// Reverses the oldest unanswered write. With two writes waiting, a confirmation of the first
// removes its entry, and a refusal then reaches the second. The listener gets the restored values,
// with null for keys that are gone again.
void Client::undo_property_write(ClientListener& listener) {
    if (m_property_writes.empty() || !m_room) {
        return;
    }
    PropertyWrite write = std::move(m_property_writes.front());
    m_property_writes.pop_front();
    // The server refused it: nobody else has these values, so ours go back to what they were.
    if (write.room) {
        merge(m_room->options.properties, write.before);
        listener.on_room_properties_changed(write.before);
    } else if (auto it = m_room->players.find(m_actor); it != m_room->players.end()) {
        merge(it->second.properties, write.before);
        listener.on_player_properties_changed(it->second, write.before);
    }
}

// Null outside a room or for an unknown actor. The pointer leads into m_room, so do not keep it:
// leaving, a dropped connection or the player's removal ends its life.
const ClientPlayer* Client::player(std::int32_t actor) const {
    if (!m_room) {
        return nullptr;
    }
    auto it = m_room->players.find(actor);
    return it == m_room->players.end() ? nullptr : &it->second;
}

}  // namespace fintide::net
