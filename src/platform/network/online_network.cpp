#include "platform/network/online_network.h"

#include <algorithm>
#include <chrono>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/network/away_look.h"
#include "platform/network/network_behaviour.h"
#include "service/protocol/limits.h"
#include "service/transport/host_port.h"
#ifndef __EMSCRIPTEN__
#include "service/transport/enet_transport.h"
#endif

namespace fintide {
namespace {

// Monotonic, so a change of the wall clock cannot stretch or cut a rejoin deadline. Its zero point
// is arbitrary: only differences, or a value plus server_offset_ms, mean anything.
std::int64_t steady_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The engine's systems are found by the service's own type; the game asks for Network, so the
// frame's turn goes through this small forwarder.
class NetworkPhase final : public EngineSystem {
public:
    explicit NetworkPhase(OnlineNetwork& network) : m_network(network) {}
    void network(Engine&) override { m_network.network_phase(); }
    void component_added(Component& c) override { m_network.component_added(c); }
    void object_destroyed(Object& o) override { m_network.object_destroyed(o); }
    void shutdown(Engine&) override { m_network.disconnect(); }

private:
    // Not owned. install() hands both objects to the engine as services, and this one forwards to
    // the other for as long as the engine calls it.
    OnlineNetwork& m_network;
};

}  // namespace

// The network goes in first because the phase forwarder needs a reference to it. The downcast
// holds because the service just added is the OnlineNetwork made here.
OnlineNetwork& OnlineNetwork::install(Engine& engine, LinkFactory links, Clock clock) {
    auto& network = static_cast<OnlineNetwork&>(engine.add_service<Network>(
        std::make_unique<OnlineNetwork>(engine, std::move(links), std::move(clock))));
    engine.add_service<NetworkPhase>(std::make_unique<NetworkPhase>(network));
    return network;
}

OnlineNetwork::OnlineNetwork(Engine& engine, LinkFactory links, Clock clock)
    : Network(engine), m_links(std::move(links)), m_clock(std::move(clock)) {
#ifndef __EMSCRIPTEN__
    if (!m_links) {
        m_links = [](const std::string& host, std::uint16_t port) {
            return std::make_unique<net::EnetClientLink>(host, port);
        };
    }
#endif
    if (!m_clock) {
        m_clock = steady_ms;
    }
}

OnlineNetwork::~OnlineNetwork() {
    m_client.reset();
    m_retired.clear();
    m_local.reset();  // after the clients, whose goodbyes it may still take
}

// Stores the address for the next start_client(); a connection already open is left as it is. Only
// text that parsed, or the empty text, reaches m_address.
bool OnlineNetwork::set_server_address(const std::string& address) {
    if (!address.empty()) {
        std::string host;
        std::uint16_t port = 0;
        if (!net::parse_host_port(address, host, port)) {
            log::error("network: server address \"{}\" is not HOST:PORT", address);
            return false;
        }
    }
    m_address = address;
    return true;
}

// True means that a connection exists or is being made, not that it is ready; on_connected() tells
// that. The same version is left undisturbed, even during a rejoin, while another version replaces
// what is there.
bool OnlineNetwork::connect(const std::string& game_version) {
    if (m_rejoin) {
        if (game_version == m_version) {
            return true;  // on its way back already
        }
        // The game chose to move on, so no loss is recorded, but the behaviours still hear the
        // room left and the connection closed before the new client starts.
        give_up_room(RoomLoss::none);
    }
    if (m_client && (m_client->is_connected() || m_client->is_connecting())) {
        if (m_client->game_version() == game_version) {
            return true;
        }
        // Players meet only their own version: this connection would show the wrong rooms.
        log::info("network: closing the \"{}\" connection for one of version \"{}\"",
                  m_client->game_version(), game_version);
    }
    return start_client(game_version);
}

bool OnlineNetwork::start_client(const std::string& version) {
    std::string host = "127.0.0.1";
    std::uint16_t port = 0;
    if (!m_links) {
        log::error("network: this build has no way to reach a server");
        return false;
    }
    if (m_address.empty()) {
        if (!m_local) {
            log::error("network: no server address and no local server");
            return false;
        }
        port = m_local->start();
        if (port == 0) {
            log::error("network: the embedded server could not bind a loopback port");
            return false;
        }
    } else {
        net::parse_host_port(m_address, host, port);
    }
    retire_client();
    m_version = version;
    m_asked_disconnect = false;
    m_client = std::make_unique<net::Client>(m_links(host, port));
    m_client->set_suspended(!m_queue_running);
    m_client->connect(version, m_nickname);
    return true;
}

// A retired client is not serviced or dispatched again, so its on_left_room() cannot be relied on
// to clear the room's objects; that is done here. Afterwards m_client is null until start_client()
// fills it.
void OnlineNetwork::retire_client() {
    if (!m_client) {
        return;
    }
    if (m_client->in_room()) {
        drop_spawned_objects();  // that room's objects go with its connection
    }
    m_client->set_suspended(true);  // ends its dispatch, if one of its callbacks called us
    m_client->disconnect();
    m_retired.push_back(std::move(m_client));
}

void OnlineNetwork::disconnect() {
    // Set before the client closes, because on_left_room() reads it to tell a requested close from
    // a dropped connection.
    m_asked_disconnect = true;
    if (m_rejoin) {
        // During a rejoin the client's own closing events are swallowed, so give_up_room() makes
        // the callbacks itself.
        give_up_room(RoomLoss::none);
        return;
    }
    if (m_client) {
        m_client->disconnect();
    }
}

// Still names the version after a disconnect, because the closed client stays in m_client until it
// is replaced.
std::string OnlineNetwork::game_version() const {
    return m_client || m_rejoin ? m_version : std::string();
}

net::ClientState OnlineNetwork::state() const {
    return m_client ? m_client->state() : net::ClientState::created;
}
bool OnlineNetwork::connected() const {
    return m_client && m_client->is_connected();
}
bool OnlineNetwork::connecting() const {
    return m_client && m_client->is_connecting();
}

// The name is kept for later connections as well. If the client is still connecting,
// on_connected() notices the difference and sends it then.
void OnlineNetwork::set_nickname(const std::string& name) {
    m_nickname = name;
    if (m_client && m_client->is_connected()) {
        m_client->set_nickname(name);
    }
}

int OnlineNetwork::players_online() const {
    return m_client ? static_cast<int>(m_client->players_online()) : 0;
}
int OnlineNetwork::room_count() const {
    return m_client ? static_cast<int>(m_client->room_count()) : 0;
}

std::vector<RoomInfo> OnlineNetwork::room_list() const {
    std::vector<RoomInfo> out;
    if (!m_client) {
        return out;
    }
    for (const net::RoomListEntry& e : m_client->room_list()) {
        out.push_back({e.name, e.properties, e.players, e.max_players, e.open});
    }
    return out;
}

bool OnlineNetwork::join_lobby() {
    return m_client && m_client->join_lobby();
}

bool OnlineNetwork::create_room(const std::string& name, const RoomSettings& s) {
    // Filled by position, so the order must follow the members of net::RoomOptions. player_ttl_ms
    // matters again in on_left_room(): above zero, it makes a dropped connection eligible for the
    // automatic rejoin.
    net::RoomOptions o{s.max_players, s.player_ttl_ms, s.open,
                       s.visible,     s.lobby_keys,    s.properties};
    return m_client && m_client->create_room(name, o);
}
bool OnlineNetwork::join_room(const std::string& name) {
    return m_client && m_client->join_room(name);
}
bool OnlineNetwork::join_random_room() {
    return m_client && m_client->join_random();
}
// The game's own request. The automatic rejoin does not pass here: on_connected() names the room
// and token saved in m_rejoin.
bool OnlineNetwork::rejoin_room() {
    return m_client && m_client->rejoin_room();
}

// True means the client took the request. The room's objects are cleared and the behaviours told
// in on_left_room().
bool OnlineNetwork::leave_room() {
    if (!m_client || !m_client->leave_room()) {
        return false;
    }
    return true;
}

// Speaks of the live connection, so it is false during a rejoin although room_name() and players()
// still answer. Code that sends to the room tests this; code that describes the room uses
// visible_room().
bool OnlineNetwork::in_room() const {
    return m_client && m_client->in_room();
}

// The pointer leads into m_rejoin or into the client, so it must not be held across a call that
// resets the rejoin or replaces the client. Null means the game sees no room.
const net::ClientRoom* OnlineNetwork::visible_room() const {
    if (m_rejoin) {
        return &m_rejoin->room;
    }
    return in_room() ? m_client->room() : nullptr;
}
// Must choose its source just as visible_room() does, since the two are compared to find the local
// player and the master. Zero stands for no room.
std::int32_t OnlineNetwork::visible_actor() const {
    if (m_rejoin) {
        return m_rejoin->actor;
    }
    return in_room() ? m_client->local_actor() : 0;
}

std::string OnlineNetwork::room_name() const {
    const net::ClientRoom* room = visible_room();
    return room ? room->name : std::string();
}
PlayerRef OnlineNetwork::local_player() const {
    return PlayerRef{visible_actor()};
}
// True outside a room, so logic reserved for the master also runs when playing alone.
// master_client() differs there: it returns a default reference.
bool OnlineNetwork::is_master_client() const {
    const net::ClientRoom* room = visible_room();
    return !room || room->master == visible_actor();
}
PlayerRef OnlineNetwork::master_client() const {
    const net::ClientRoom* room = visible_room();
    return room ? PlayerRef{room->master} : PlayerRef{};
}

// The local and master flags are judged against the visible room, and both are false without one.
// The result is a copy, so callbacks can keep it after the client's record changes.
NetworkPlayer OnlineNetwork::to_player(const net::ClientPlayer& p) const {
    const net::ClientRoom* room = visible_room();
    NetworkPlayer out;
    out.ref = PlayerRef{p.actor};
    out.name = p.name;
    out.active = p.active;
    out.properties = p.properties;
    out.is_local = room && p.actor == visible_actor();
    out.is_master = room && p.actor == room->master;
    return out;
}

std::vector<NetworkPlayer> OnlineNetwork::players() const {
    std::vector<NetworkPlayer> out;
    if (const net::ClientRoom* room = visible_room()) {
        for (const auto& [actor, p] : room->players) {
            out.push_back(to_player(p));
        }
    }
    return out;
}

std::optional<NetworkPlayer> OnlineNetwork::player(PlayerRef ref) const {
    const net::ClientRoom* room = visible_room();
    if (!room) {
        return std::nullopt;
    }
    auto it = room->players.find(ref.actor);
    return it != room->players.end() ? std::optional(to_player(it->second)) : std::nullopt;
}

// Returns a reference, hence the member table for the case of no room: a temporary would be gone
// before the caller could read it. During a rejoin the properties are those held at the drop.
const ValueTable& OnlineNetwork::room_properties() const {
    const net::ClientRoom* room = visible_room();
    return room ? room->options.properties : m_empty_table;
}
bool OnlineNetwork::set_room_properties(const ValueTable& update) {
    return m_client && m_client->set_room_properties(update);
}
const ValueTable& OnlineNetwork::local_player_properties() const {
    const net::ClientRoom* room = visible_room();
    if (!room) {
        return m_empty_table;
    }
    auto it = room->players.find(visible_actor());
    return it != room->players.end() ? it->second.properties : m_empty_table;
}
bool OnlineNetwork::set_local_player_properties(const ValueTable& update) {
    return m_client && m_client->set_local_player_properties(update);
}

double OnlineNetwork::server_time() const {
    if (m_rejoin) {
        // The room's clock runs on while the connection is away.
        return static_cast<double>(m_clock() + m_rejoin->server_offset_ms) / 1000.0;
    }
    if (!m_client || !m_client->is_connected()) {
        return 0.0;
    }
    return static_cast<double>(m_client->server_time_ms()) / 1000.0;
}
int OnlineNetwork::rtt_ms() const {
    return m_client ? m_client->rtt_ms() : 0;
}

// The scene is looked up before the room is told, so the room is not sent to a scene that this
// game lacks. In a room the client must accept the request first; a refusal leaves the local scene
// unchanged as well.
void OnlineNetwork::load_level(const std::string& scene) {
    if (!m_engine.scenes().has(scene)) {
        log::error("load_level: no scene named \"{}\"; nothing loaded", scene);
        return;
    }
    if (in_room()) {
        if (!m_client->load_level(scene)) {
            log::error("load_level \"{}\": only the master client loads a level for the room",
                       scene);
            return;
        }
    }
    // Hold incoming messages until the new scene has set itself up and resumes them.
    set_message_queue_running(false);
    m_engine.load_scene(scene);
}

// The base class keeps the setting and the client acts on it; start_client() passes it on to later
// clients.
void OnlineNetwork::set_message_queue_running(bool running) {
    Network::set_message_queue_running(running);
    if (m_client) {
        m_client->set_suspended(!running);
    }
}

// Follows the room's scene after a join, a rejoin or a level change. A scene already loaded is
// left alone, so coming back into an unchanged room does not restart it.
void OnlineNetwork::sync_scene(const std::string& scene) {
    if (!automatic_scene_sync || scene.empty() || scene == m_engine.scene_name()) {
        return;
    }
    if (!m_engine.scenes().has(scene)) {
        // Loading nothing would hold the room's messages back forever.
        log::error(
            "network: room \"{}\" plays scene \"{}\", which this game does not have; "
            "leaving the room",
            room_name(), scene);
        m_engine.trace().emit("network", {{"what", "unknown scene"}, {"scene", scene}});
        // Recorded before leaving, so the reason is already there when behaviours hear
        // on_left_room().
        set_room_loss(RoomLoss::unknown_scene, scene);
        if (m_client) {
            m_client->leave_room();
        }
        return;
    }
    set_message_queue_running(false);
    m_engine.load_scene(scene);
}

// --- views and objects ---

void OnlineNetwork::component_added(Component& component) {
    // Called for every kind of component; only views are indexed. A view enters the list even
    // without an id, because ids may be assigned later and find_view() compares them at lookup.
    auto* view = dynamic_cast<NetworkView*>(&component);
    if (!view) {
        return;
    }
    m_views.push_back(view);
    // A view on a template being network-spawned takes its id now, before any on_create.
    if (m_pending && !m_pending->taken) {
        view->view_id = m_pending->view_id;
        view->owner = m_pending->owner;
        m_pending->taken = true;
    }
}

// Takes the object's views out of the index so that no pointer to them remains there. It can run
// as a result of a destroy, which is why loops that destroy objects walk a copy of m_views.
void OnlineNetwork::object_destroyed(Object& object) {
    std::erase_if(m_views, [&](NetworkView* v) { return &v->object() == &object; });
}

// Searches the index first and then the engine's objects. A view found the slow way is added to
// the index, so the next message for it is matched in the first loop. Null means no such view is
// here.
NetworkView* OnlineNetwork::find_view(int view_id) {
    for (NetworkView* v : m_views) {
        if (v->view_id == view_id && !v->object().is_destroyed()) {
            return v;
        }
    }
    // Views of objects made before the service was installed.
    for (Object* o : m_engine.objects()) {
        NetworkView* v = o->get<NetworkView>();
        if (v && v->view_id == view_id) {
            m_views.push_back(v);
            return v;
        }
    }
    return nullptr;
}

// Gives a network id to a new object. m_pending points at a local for the duration of the engine's
// spawn, during which component_added() hands the id to the first view that appears. With two
// views on a template, the first takes the id and the second keeps its own.
Object* OnlineNetwork::instantiate(const std::string& name, Vec3 position, Quat rotation,
                                   int view_id, PlayerRef owner) {
    PendingSpawn pending{view_id, owner, false};
    m_pending = &pending;
    Object* object = m_engine.spawn(name, position, rotation);
    // Cleared before the view is added below and before the local goes out of scope; otherwise a
    // later component would write through a dangling pointer.
    m_pending = nullptr;
    // The template brought no view, so one is added: without it, messages for this id could not
    // find the object.
    if (object && !pending.taken) {
        NetworkView& view = object->add<NetworkView>();
        view.view_id = view_id;
        view.owner = owner;
    }
    return object;
}

// Makes the object here at once, without waiting for the server, and tells the room. Outside a
// room the base class does the work. During a rejoin it returns null, as there is no live room to
// announce the object to.
Object* OnlineNetwork::spawn(const std::string& name, Vec3 position, Quat rotation, int group) {
    if (m_rejoin) {
        log::warn("network spawn \"{}\": the connection to the room is being restored", name);
        return nullptr;
    }
    if (!in_room()) {
        return Network::spawn(name, position, rotation, group);
    }
    // Checked before an id is allocated, so a misspelled name does not use one up.
    if (!m_engine.templates().has(name)) {
        log::error("network spawn: no template named \"{}\"", name);
        return nullptr;
    }
    const int view_id = m_client->allocate_view_id();
    if (view_id == 0) {
        log::error("network spawn \"{}\": this player has used up its view ids", name);
        return nullptr;
    }
    Object* object = instantiate(name, position, rotation, view_id, local_player());
    // The group is clamped before it is narrowed to a byte: 300 becomes 255 and -5 becomes 0,
    // where a bare cast would turn 300 into 44.
    m_client->spawn(view_id, name, position, rotation,
                    static_cast<std::uint8_t>(std::clamp(group, 0, 255)));
    return object;
}

// Ids from view_id_base up belong to objects spawned through the room. Anything else, and any
// object outside a room, is destroyed locally and nothing is sent.
void OnlineNetwork::destroy(Object& object) {
    NetworkView* view = object.get<NetworkView>();
    if (!in_room() || !view || view->view_id < net::view_id_base) {
        m_engine.destroy(object);
        return;
    }
    const std::optional<NetworkPlayer> owner = player(view->owner);
    const bool mine = view->owner == local_player();
    // No entry means the owner has left the room; an inactive entry means his slot is being held.
    // Example: player 3 owns the object and is inactive. Player 1, the master, may destroy it,
    // while player 2 is refused.
    const bool owner_gone = !owner || !owner->active;
    if (!mine && !(is_master_client() && owner_gone)) {
        log::error("network destroy of \"{}\": only its owner (player {}) may destroy it",
                   object.name(), view->owner.actor);
        return;
    }
    // Sent first, while the view that holds the id is certain to exist.
    m_client->destroy(view->view_id);
    m_engine.destroy(object);
}

void OnlineNetwork::rpc(NetworkView& view, const std::string& method, RpcTarget target,
                        const ValueArray& args) {
    if (!in_room()) {
        Network::rpc(view, method, target, args);
        return;
    }
    // Zero marks a view without an id, which the other players could not match to an object of
    // theirs.
    if (view.view_id == 0) {
        log::error(
            "rpc \"{}\" on \"{}\": the view has no id; set one in the scene or spawn it "
            "through the network",
            method, view.object().name());
        return;
    }
    // The client's answer decides whether the call also runs here. If so it runs at once, inside
    // this call, with the local player as sender.
    if (m_client->rpc(view.view_id, target, method, args)) {
        run_rpc(view.object(), method, args, local_player());
    }
}

// Scene views, whose ids lie below view_id_base, belong to the scene and stay.
void OnlineNetwork::drop_spawned_objects() {
    const std::vector<NetworkView*> views = m_views;
    for (NetworkView* v : views) {
        if (v->view_id >= net::view_id_base && !v->object().is_destroyed()) {
            m_engine.destroy(v->object());
        }
    }
}

// --- the frame's network phase ---

void OnlineNetwork::network_phase() {
    // Safe to free here because no dispatch is running yet; a client retired during this frame
    // waits for the next one.
    m_retired.clear();
    if (m_rejoin) {
        // May replace m_client or clear it, so this comes before the client is tested and bound to
        // a reference.
        step_rejoin();
    }
    if (!m_client) {
        return;
    }
    // A callback may put this client aside for a new one; it stays alive until next time.
    net::Client& client = *m_client;
    client.service(m_clock());
    client.dispatch(*this);
    // on_joined_room() sets this during the dispatch, and on_spawn() strikes ids off as the replay
    // arrives. Checking only after the dispatch gives the replay its chance to name the kept
    // objects.
    if (m_confirming) {
        drop_unconfirmed();
    }
    // Goes through m_client afresh instead of `client`, since a callback may have replaced or
    // retired it.
    write_streams();
}

// --- the way back into a room after a dropped connection ---

void OnlineNetwork::step_rejoin() {
    const std::int64_t now = m_clock();
    if (now >= m_rejoin->deadline_ms) {
        log::warn("network: room \"{}\" could not be reached again in time", m_rejoin->room.name);
        give_up_room(RoomLoss::connection_lost);
        return;
    }
    // A client that has connected is not replaced, however long the room takes to answer; then
    // only the deadline, a refusal or a new drop ends the wait.
    const bool on_its_way = m_client && (m_client->is_connected() || m_client->is_connecting());
    // A try that hangs in its handshake (the server is away) is replaced by a fresh one.
    const bool hung =
        on_its_way && !m_client->is_connected() && now >= m_rejoin->next_try_ms + kRejoinRetryMs;
    if ((on_its_way && !hung) || now < m_rejoin->next_try_ms) {
        return;
    }
    // Moved forward before the try, so one that closes immediately still waits out the interval.
    m_rejoin->next_try_ms = now + kRejoinRetryMs;
    // Fails only when the embedded server cannot start, and then the rejoin ends at once instead
    // of waiting for the deadline.
    if (!start_client(m_version)) {
        give_up_room(RoomLoss::connection_lost);
    }
}

void OnlineNetwork::give_up_room(RoomLoss loss) {
    // Copied first, since the reset below destroys the saved room.
    const std::string scene = m_rejoin ? m_rejoin->room.scene : std::string();
    // Cleared before any callback, so behaviours see no room and no rejoin, and a connect() made
    // from one of them starts normally.
    m_rejoin.reset();
    retire_client();
    if (loss != RoomLoss::none) {
        // Set ahead of the callbacks, so a behaviour can read the reason in on_left_room().
        set_room_loss(loss, scene);
    }
    m_engine.trace().emit("network", {{"what", "left room"}});
    drop_spawned_objects();
    each_behaviour("on_left_room", [](NetworkBehaviour& b) { b.on_left_room(); });
    const std::string reason = loss == RoomLoss::none ? "disconnected" : "connection lost";
    m_engine.trace().emit("network", {{"what", "disconnected"}, {"message", reason}});
    each_behaviour("on_disconnected", [&](NetworkBehaviour& b) { b.on_disconnected(reason); });
}

void OnlineNetwork::drop_unconfirmed() {
    // Cleared first, so the clean-up runs once for each rejoin.
    m_confirming = false;
    const std::vector<int> gone = std::move(m_unconfirmed);
    m_unconfirmed.clear();
    for (int id : gone) {
        // An object may have been destroyed since the list was made; its id then finds nothing and
        // is passed over.
        if (NetworkView* view = find_view(id)) {
            m_engine.destroy(view->object());
        }
    }
}

void OnlineNetwork::write_streams() {
    // A rate of zero or less turns sending off, and also keeps the division below from a zero
    // divisor.
    if (!in_room() || send_rate <= 0.0f) {
        return;
    }
    const double now = static_cast<double>(m_clock()) / 1000.0;
    if (now < m_next_send) {
        return;
    }
    // Steps from the planned time, not from now, so late frames do not slow the rate. At 10 per
    // second, a send planned for 2.00 that happens at 2.03 puts the next at 2.10. After a long
    // pause, with now at 5.00, the next is due at 5.00, so missed sends do not pile up into a
    // burst.
    m_next_send = std::max(m_next_send + 1.0 / send_rate, now);
    // A copy, because on_serialize() is game code and may spawn an object, which would grow
    // m_views during the loop.
    const std::vector<NetworkView*> views = m_views;
    for (NetworkView* view : views) {
        if (view->view_id == 0 || !view->is_mine() || !view->object().active_in_hierarchy()) {
            continue;
        }
        NetworkStream stream;
        // The view's behaviours write one after another into a single stream with no marks between
        // them. on_stream() reads it back in component order, so both sides need the same enabled
        // behaviours in the same order.
        for (const auto& component : view->object().components()) {
            auto* b = dynamic_cast<NetworkBehaviour*>(component.get());
            if (b && b->is_active_and_enabled()) {
                m_engine.guarded(*b, "on_serialize", [&] { b->on_serialize(stream); });
            }
        }
        // A view whose behaviours wrote nothing costs no message.
        if (stream.count() > 0) {
            m_client->write_stream(view->view_id, stream.values());
        }
    }
}

// Skips behaviours that are not yet created or not enabled; they miss the event and it is not
// repeated for them. `step` names the callback for the engine's guard.
template <class Fn>
void OnlineNetwork::each_behaviour(const char* step, Fn&& fn) {
    for (Behaviour* b : m_engine.behaviours()) {
        auto* nb = dynamic_cast<NetworkBehaviour*>(b);
        if (nb && nb->created() && nb->is_active_and_enabled()) {
            m_engine.guarded(*nb, step, [&] { fn(*nb); });
        }
    }
}

void OnlineNetwork::on_connected() {
    if (m_rejoin) {
        // The second stage of a rejoin: the connection is up, so the saved token asks for the old
        // slot. The answer arrives in on_joined_room() or on_join_room_failed().
        if (!m_client->rejoin_room(m_rejoin->room.name, m_rejoin->token)) {
            give_up_room(RoomLoss::connection_lost);
        }
        return;  // the game never heard the connection go
    }
    // A name given while the connection was still being made missed the handshake.
    if (m_client && m_client->nickname() != m_nickname) {
        m_client->set_nickname(m_nickname);
    }
    m_engine.trace().emit("network", {{"what", "connected"}});
    each_behaviour("on_connected_to_server",
                   [](NetworkBehaviour& b) { b.on_connected_to_server(); });
}

// During a rejoin this ends one try, not the rejoin: step_rejoin() starts the next while time
// remains.
void OnlineNetwork::on_connection_failed(net::ErrorCode code, const std::string& message) {
    log::warn("network: connection failed: {} ({})", message, net::error_code_name(code));
    if (m_rejoin) {
        return;  // tried again shortly
    }
    m_engine.trace().emit("network", {{"what", "connection failed"}, {"message", message}});
    each_behaviour("on_connection_failed",
                   [&](NetworkBehaviour& b) { b.on_connection_failed(message); });
}

void OnlineNetwork::on_disconnected(net::ErrorCode code, const std::string& message) {
    if (m_rejoin) {
        return;  // the drop itself, or a try that closed: tried again shortly
    }
    // A clean close gets the same text that give_up_room() uses, so behaviours see one wording for
    // a requested disconnect.
    const std::string reason = code == net::ErrorCode::ok ? "disconnected" : message;
    m_engine.trace().emit("network", {{"what", "disconnected"}, {"message", reason}});
    each_behaviour("on_disconnected", [&](NetworkBehaviour& b) { b.on_disconnected(reason); });
}

void OnlineNetwork::on_joined_lobby() {
    each_behaviour("on_joined_lobby", [](NetworkBehaviour& b) { b.on_joined_lobby(); });
}

void OnlineNetwork::on_room_list() {
    each_behaviour("on_room_list_updated", [](NetworkBehaviour& b) { b.on_room_list_updated(); });
}

void OnlineNetwork::on_room_created() {
    m_engine.trace().emit("network", {{"what", "room created"}, {"room", room_name()}});
    each_behaviour("on_created_room", [](NetworkBehaviour& b) { b.on_created_room(); });
}

// Serves two cases. A rejoin stays silent towards the game and prepares the check of kept objects;
// a first join is announced to the behaviours.
void OnlineNetwork::on_joined_room() {
    if (m_rejoin) {
        // Reset before room_name() and local_player() are used below, so that they read the live
        // room and not the saved copy.
        m_rejoin.reset();
        m_engine.trace().emit("network", {{"what", "rejoined room"}, {"room", room_name()}});
        log::info("network: back in room \"{}\"", room_name());
        // The replay that follows names every object still in the room. Own objects are kept
        // whatever it says: the avatar is the player's, and a replay split over two frames
        // must not take it from him.
        m_unconfirmed.clear();
        const PlayerRef me = local_player();
        for (NetworkView* v : m_views) {
            if (v->view_id >= net::view_id_base && v->owner != me && !v->object().is_destroyed()) {
                m_unconfirmed.push_back(v->view_id);
            }
        }
        // Tells network_phase() to destroy, once this dispatch is over, whatever is still on the
        // list.
        m_confirming = true;
        // The master may have changed the level while this player was away.
        sync_scene(m_client->room()->scene);
        return;
    }
    m_engine.trace().emit(
        "network",
        {{"what", "joined room"}, {"room", room_name()}, {"actor", local_player().actor}});
    // Behaviours hear of the join before the scene follows the room, so those of the current scene
    // still get the callback.
    each_behaviour("on_joined_room", [](NetworkBehaviour& b) { b.on_joined_room(); });
    sync_scene(m_client->room()->scene);
}

void OnlineNetwork::on_create_room_failed(net::ErrorCode code, const std::string& message) {
    each_behaviour("on_create_room_failed", [&](NetworkBehaviour& b) {
        b.on_create_room_failed(static_cast<int>(code), message);
    });
}

void OnlineNetwork::on_join_room_failed(net::ErrorCode code, const std::string& message) {
    if (m_rejoin) {
        log::warn("network: room \"{}\" refused the rejoin: {}", m_rejoin->room.name, message);
        // A refusal is final, so the remaining time is not spent on more tries.
        give_up_room(RoomLoss::connection_lost);
        return;
    }
    each_behaviour("on_join_room_failed", [&](NetworkBehaviour& b) {
        b.on_join_room_failed(static_cast<int>(code), message);
    });
}

void OnlineNetwork::on_join_random_failed(net::ErrorCode code, const std::string& message) {
    each_behaviour("on_join_random_failed", [&](NetworkBehaviour& b) {
        b.on_join_random_failed(static_cast<int>(code), message);
    });
}

void OnlineNetwork::on_operation_failed(net::Operation op, net::ErrorCode code,
                                        const std::string& message) {
    if (op == net::Operation::rpc && code == net::ErrorCode::unknown_view) {
        // A call sent to an object that its owner removed before the call reached the server
        // (a shot at an avatar that just changed sides): a race, not a fault.
        log::debug("network: operation {} refused: {} ({})", static_cast<int>(op), message,
                   net::error_code_name(code));
        return;
    }
    log::warn("network: operation {} refused: {} ({})", static_cast<int>(op), message,
              net::error_code_name(code));
}

// Reached by leaving, by a requested disconnect and by a drop. Only a drop may lead to a rejoin,
// and that path returns early, keeping the spawned objects in place and the behaviours uninformed.
void OnlineNetwork::on_left_room() {
    const bool dropped =
        m_client && m_client->state() == net::ClientState::disconnected && !m_asked_disconnect;
    const net::ClientRoom* room = m_client ? m_client->dropped_room() : nullptr;
    // All are needed: a room to return to, a slot held for longer than zero ms, and a token to
    // claim it with. Otherwise the drop counts as a lost connection.
    if (dropped && room && room->options.player_ttl_ms > 0 && m_client->last_token() != 0) {
        // The room keeps the slot for its time-to-live: go back into it.
        const std::int64_t now = m_clock();
        // The room is copied because the client that owns it is retired when the first try starts.
        // Setting the next try to `now` lets that happen in the following network phase, without a
        // delay.
        m_rejoin = Rejoin{*room,
                          m_client->last_actor(),
                          m_client->last_token(),
                          now + room->options.player_ttl_ms,
                          now,
                          m_client->server_time_ms() - now};
        log::warn("network: the connection dropped in room \"{}\"; going back into it", room->name);
        m_engine.trace().emit("network", {{"what", "rejoining"}, {"room", room->name}});
        return;
    }
    if (dropped) {
        // A drop without a held slot; the scene is empty if the client kept no room.
        set_room_loss(RoomLoss::connection_lost, room ? room->scene : std::string());
    }
    m_engine.trace().emit("network", {{"what", "left room"}});
    drop_spawned_objects();
    each_behaviour("on_left_room", [](NetworkBehaviour& b) { b.on_left_room(); });
}

// Goes by owner, so it covers scene views assigned to the player as well as the objects he
// spawned.
void OnlineNetwork::show_owner_away(std::int32_t actor, bool away) {
    for (NetworkView* v : m_views) {
        Object& o = v->object();
        if (v->owner.actor != actor || o.is_destroyed()) {
            continue;
        }
        if (away) {
            AwayLook::apply(o);
        } else {
            AwayLook::restore(o);
        }
    }
}

void OnlineNetwork::on_player_entered(const net::ClientPlayer& p) {
    show_owner_away(p.actor, false);  // back within the slot's time-to-live
    const NetworkPlayer player = to_player(p);
    each_behaviour("on_player_entered", [&](NetworkBehaviour& b) { b.on_player_entered(player); });
}

// The flag separates a held slot from a final departure. Neither destroys anything here; removals
// arrive through on_destroy().
void OnlineNetwork::on_player_left(const net::ClientPlayer& p, bool inactive) {
    if (inactive) {
        // A lost connection: the room keeps his objects for the slot's time-to-live; they
        // must not pass for a live player's.
        show_owner_away(p.actor, true);
    }
    const NetworkPlayer player = to_player(p);
    each_behaviour("on_player_left", [&](NetworkBehaviour& b) { b.on_player_left(player); });
}

void OnlineNetwork::on_master_switched(const net::ClientPlayer& p) {
    const NetworkPlayer master = to_player(p);
    each_behaviour("on_master_client_switched",
                   [&](NetworkBehaviour& b) { b.on_master_client_switched(master); });
}

void OnlineNetwork::on_room_properties_changed(const ValueTable& changed) {
    each_behaviour("on_room_properties_changed",
                   [&](NetworkBehaviour& b) { b.on_room_properties_changed(changed); });
}

void OnlineNetwork::on_player_properties_changed(const net::ClientPlayer& p,
                                                 const ValueTable& changed) {
    const NetworkPlayer player = to_player(p);
    each_behaviour("on_player_properties_changed",
                   [&](NetworkBehaviour& b) { b.on_player_properties_changed(player, changed); });
}

void OnlineNetwork::on_level_changed(const std::string& scene) {
    sync_scene(scene);
}

void OnlineNetwork::on_rpc(const net::RpcEvent& call) {
    NetworkView* view = find_view(call.view_id);
    if (!view) {
        // The server sends a view's spawn before any call for it, so the view was removed
        // here while the call was on its way (its owner destroyed it): a race, not a fault.
        if (rpc_line_allowed()) {
            log::debug("remote call \"{}\" for view {}, which is not here; dropped", call.method,
                       call.view_id);
        }
        return;
    }
    run_rpc(view->object(), call.method, call.args, PlayerRef{call.sender});
}

void OnlineNetwork::on_spawn(const net::SpawnEvent& spawn) {
    // Done before the lookup, so that other players' objects kept through a rejoin count as
    // confirmed and drop_unconfirmed() leaves them alone.
    std::erase(m_unconfirmed, spawn.view_id);
    if (find_view(spawn.view_id)) {
        return;  // our own object, replayed after a rejoin, is still here
    }
    Object* object = instantiate(spawn.template_name, spawn.position, spawn.rotation, spawn.view_id,
                                 PlayerRef{spawn.owner});
    if (!object) {
        log::error("network spawn from player {}: no template named \"{}\"", spawn.owner,
                   spawn.template_name);
        return;
    }
    // A late joiner meets the objects of a player who is away as they are.
    if (const auto owner = player(PlayerRef{spawn.owner}); owner && !owner->active) {
        AwayLook::apply(*object);
    }
}

void OnlineNetwork::on_destroy(std::int32_t view_id) {
    // An unknown id is ignored, as the object may already have been destroyed here.
    if (NetworkView* view = find_view(view_id)) {
        m_engine.destroy(view->object());
    }
}

void OnlineNetwork::on_stream(const net::StreamEvent& event) {
    NetworkView* view = find_view(event.view_id);
    // The owner's copy is the source of the state, so values for a view of our own are not applied
    // over it.
    if (!view || view->is_mine()) {
        return;
    }
    NetworkStream stream(event.values);
    for (const auto& component : view->object().components()) {
        auto* b = dynamic_cast<NetworkBehaviour*>(component.get());
        if (b && b->is_active_and_enabled()) {
            // Each behaviour reads from where the previous one stopped, as the owner wrote.
            const std::size_t at = stream.position();
            // Becomes true only if on_serialize() runs to its end, which is how a failure caught
            // by the guard is noticed. If the owner's first behaviour wrote three values and its
            // second one, the second must start reading at position 3; after a failed read that
            // position is no longer certain.
            bool ok = false;
            m_engine.guarded(*b, "on_serialize", [&] {
                b->on_serialize(stream);
                ok = true;
            });
            if (!ok) {
                stream.set_position(at);
                return;  // the rest of this serialization is out of step: abandon it
            }
        }
    }
}

}  // namespace fintide
