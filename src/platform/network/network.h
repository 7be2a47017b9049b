#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/log.h"
#include "service/client/client.h"
#include "service/protocol/messages.h"
#include "values/value.h"

namespace fintide {

class Engine;
class Object;

using net::RpcTarget;

// The per-object handle of the networking service. Offline, every view is the local
// player's own. A scene sets `view_id` (1 to 999,999) on objects that exist in every
// client's copy of the scene; spawned objects get theirs from the service.
class NetworkView : public Component {
public:
    int view_id = 0;       // 0 until the service assigns one
    PlayerRef owner;       // actor 0: offline or scene-owned (then the master client's)
    bool is_mine() const;  // owned by the local player (always true offline)
    bool is_scene_view() const { return owner.actor == 0; }
    // Whether `sender` speaks for this object: its owner, or the master client for a scene
    // view (anyone offline). For remote calls that only the owner may make.
    bool owned_by(PlayerRef sender) const;

    // A remote call of operation `method` on this object's behaviours. Several arguments
    // arrive as one array value; one as itself; none as null.
    void rpc(const std::string& method, RpcTarget target, ValueArray args = {});
};

// A room's entry in the lobby's list.
struct RoomInfo {
    std::string name;
    ValueTable properties;  // the lobby-visible ones
    int player_count = 0;
    std::uint8_t max_players = 0;
    bool open = true;
    bool operator==(const RoomInfo&) const = default;
};

struct NetworkPlayer {
    PlayerRef ref;
    std::string name;
    bool is_local = false;
    bool is_master = false;
    bool active = true;  // false while a dropped player's slot is kept
    ValueTable properties;
};

// Why the player was taken out of a room without asking; the lobby says so.
enum class RoomLoss : std::uint8_t {
    none,
    connection_lost,  // the connection went and the room's slot could not be taken back
    unknown_scene,    // the room's map is not one this game has
};

struct RoomSettings {
    std::uint8_t max_players = 0;
    std::int32_t player_ttl_ms = 0;
    bool open = true;
    bool visible = true;
    std::vector<std::string> lobby_keys;
    ValueTable properties;
};

// The game's access to the networking service. This base is the offline service: spawns
// and destroys are local, there is no room, operations that need the service fail. The
// online client (OnlineNetwork) derives from it.
class Network {
public:
    explicit Network(Engine& engine) : m_engine(engine) {}
    virtual ~Network() = default;

    // Connection. connect() uses the configured server (or the embedded one) and may be
    // called in any state: it does nothing while a connection of `game_version` is made or
    // being made, replaces one of another version, and otherwise connects anew. False when no
    // connection could be started.
    virtual bool connect(const std::string& /*game_version*/) { return false; }
    virtual void disconnect() {}
    virtual net::ClientState state() const { return net::ClientState::created; }
    virtual bool connected() const { return false; }
    virtual bool connecting() const { return false; }
    // The version of the connection made or being made; empty when there is none.
    virtual std::string game_version() const { return {}; }
    // The connection dropped in a room and is being brought back into the same slot; the
    // room's callbacks are held meanwhile.
    virtual bool rejoining() const { return false; }
    // The last room the player was taken out of without asking, kept until a lobby takes it,
    // and that room's scene.
    RoomLoss room_loss() const { return m_room_loss; }
    const std::string& lost_room_scene() const { return m_lost_scene; }
    RoomLoss take_room_loss() {
        const RoomLoss loss = m_room_loss;
        m_room_loss = RoomLoss::none;
        return loss;
    }
    virtual std::string nickname() const { return m_offline_name; }
    virtual void set_nickname(const std::string& name) { m_offline_name = name; }
    virtual int players_online() const { return 0; }
    virtual int room_count() const { return 0; }
    virtual std::vector<RoomInfo> room_list() const { return {}; }

    // Rooms. Results come as callbacks on NetworkBehaviour.
    virtual bool join_lobby() { return false; }
    virtual bool create_room(const std::string& /*name*/, const RoomSettings& /*settings*/) {
        return false;
    }
    virtual bool join_room(const std::string& /*name*/) { return false; }
    virtual bool join_random_room() { return false; }
    virtual bool rejoin_room() { return false; }
    virtual bool leave_room() { return false; }
    virtual bool in_room() const { return false; }
    virtual std::string room_name() const { return {}; }
    virtual PlayerRef local_player() const { return {}; }
    virtual bool is_master_client() const { return true; }
    virtual PlayerRef master_client() const { return {}; }
    virtual std::vector<NetworkPlayer> players() const { return {}; }
    virtual std::optional<NetworkPlayer> player(PlayerRef /*ref*/) const { return std::nullopt; }
    virtual const ValueTable& room_properties() const { return m_empty; }
    virtual bool set_room_properties(const ValueTable& /*update*/) { return false; }
    // Only the local player's table is writable.
    virtual const ValueTable& local_player_properties() const { return m_empty; }
    virtual bool set_local_player_properties(const ValueTable& /*update*/) { return false; }

    // Server time in seconds (monotonic), round-trip time in ms.
    virtual double server_time() const;
    virtual int rtt_ms() const { return 0; }

    // Scenes: with automatic sync, a client in a room loads the room's scene on join and
    // whenever the master changes it. load_level() is the master's choice for the room.
    bool automatic_scene_sync = false;
    virtual void load_level(const std::string& scene);

    // Suspends (false) or resumes (true) the delivery of incoming messages; nothing is lost.
    virtual void set_message_queue_running(bool running) { m_queue_running = running; }
    bool message_queue_running() const { return m_queue_running; }

    // Serialization streams are written this many times per second.
    float send_rate = 10.0f;

    // Spawns template `name` for the whole room, owned by the local player.
    virtual Object* spawn(const std::string& name, Vec3 position, Quat rotation, int group);
    // Destroys the object for the whole room; only its owner may (or the master for an owner
    // who left).
    virtual void destroy(Object& object);
    // Remote calls; offline, targets that include the caller run at once.
    virtual void rpc(NetworkView& view, const std::string& method, RpcTarget target,
                     const ValueArray& args);
    // The sender of the remote call being run now (valid only inside it).
    PlayerRef rpc_sender() const { return m_rpc_sender; }

protected:
    // Runs operation `method` on every behaviour of `object` that has it, as `sender`.
    void run_rpc(Object& object, const std::string& method, const ValueArray& args,
                 PlayerRef sender);
    // Other players cause lines about remote calls at will: true while this one may be written.
    bool rpc_line_allowed();

    void set_room_loss(RoomLoss loss, const std::string& scene) {
        m_room_loss = loss;
        m_lost_scene = scene;
    }

    Engine& m_engine;
    bool m_queue_running = true;
    PlayerRef m_rpc_sender;
    log::LineLimit m_rpc_lines;

private:
    std::string m_offline_name;
    ValueTable m_empty;
    RoomLoss m_room_loss = RoomLoss::none;
    std::string m_lost_scene;
};

}  // namespace fintide
