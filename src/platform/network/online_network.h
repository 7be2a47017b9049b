#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/engine_system.h"
#include "platform/network/local_server.h"
#include "platform/network/network.h"
#include "service/client/client.h"
#include "service/transport/link.h"

namespace fintide {

class NetworkBehaviour;

// The online networking service: the service client bound to the engine. Install it with
// OnlineNetwork::install(engine), which registers it as the engine's Network. Incoming messages
// are delivered during the engine's network phase (main thread) as callbacks on
// NetworkBehaviours, remote calls on the views' behaviours, spawns and destroys; the owned
// views' serialization streams are written there at `send_rate`.
//
// The connection: connect() works from any state (see Network). A connection that drops in a
// room that keeps dropped players' slots is brought back into the same slot by itself while
// the room still holds it; the game hears nothing of it unless that fails, when it hears the
// room left and the connection closed, and room_loss() says why.
class OnlineNetwork final : public Network, private net::ClientListener {
public:
    // Makes the link to host:port; the default makes an ENet link. The browser has no ENet:
    // there the factory is given.
    using LinkFactory = std::function<std::unique_ptr<net::ClientLink>(const std::string& host,
                                                                       std::uint16_t port)>;
    // The client's clock in ms; the default is the steady clock.
    using Clock = std::function<std::int64_t()>;

    explicit OnlineNetwork(Engine& engine, LinkFactory links = {}, Clock clock = {});
    ~OnlineNetwork() override;

    // "HOST:PORT" of a fintide-server; empty: start the local server.
    // Returns false (and keeps the previous address) when the text is malformed.
    bool set_server_address(const std::string& address);
    const std::string& server_address() const { return m_address; }
    // The server used while the address is empty; without one, such a connect fails.
    void set_local_server(std::unique_ptr<LocalServer> server) { m_local = std::move(server); }
    // The local server's port while it runs, else 0.
    std::uint16_t local_server_port() const { return m_local ? m_local->port() : 0; }

    bool connect(const std::string& game_version) override;
    void disconnect() override;
    net::ClientState state() const override;
    bool connected() const override;
    bool connecting() const override;
    std::string game_version() const override;
    bool rejoining() const override { return m_rejoin.has_value(); }
    std::string nickname() const override { return m_nickname; }
    void set_nickname(const std::string& name) override;
    int players_online() const override;
    int room_count() const override;
    std::vector<RoomInfo> room_list() const override;

    bool join_lobby() override;
    bool create_room(const std::string& name, const RoomSettings& settings) override;
    bool join_room(const std::string& name) override;
    bool join_random_room() override;
    bool rejoin_room() override;
    bool leave_room() override;
    bool in_room() const override;
    std::string room_name() const override;
    PlayerRef local_player() const override;
    bool is_master_client() const override;
    PlayerRef master_client() const override;
    std::vector<NetworkPlayer> players() const override;
    std::optional<NetworkPlayer> player(PlayerRef ref) const override;
    const ValueTable& room_properties() const override;
    bool set_room_properties(const ValueTable& update) override;
    const ValueTable& local_player_properties() const override;
    bool set_local_player_properties(const ValueTable& update) override;
    double server_time() const override;
    int rtt_ms() const override;
    void load_level(const std::string& scene) override;
    void set_message_queue_running(bool running) override;

    Object* spawn(const std::string& name, Vec3 position, Quat rotation, int group) override;
    void destroy(Object& object) override;
    void rpc(NetworkView& view, const std::string& method, RpcTarget target,
             const ValueArray& args) override;

    // Adds the online service to `engine` as its Network, with its turn in the frame's
    // network phase. Call before the first scene loads.
    static OnlineNetwork& install(Engine& engine, LinkFactory links = {}, Clock clock = {});

    // The frame's turn (the engine calls these through the installed system).
    void network_phase();
    void component_added(Component& component);
    void object_destroyed(Object& object);

    net::Client* client() { return m_client.get(); }
    NetworkView* find_view(int view_id);

private:
    // ClientListener: each turns into engine callbacks.
    void on_connected() override;
    void on_connection_failed(net::ErrorCode code, const std::string& message) override;
    void on_disconnected(net::ErrorCode code, const std::string& message) override;
    void on_joined_lobby() override;
    void on_room_list() override;
    void on_room_created() override;
    void on_joined_room() override;
    void on_create_room_failed(net::ErrorCode code, const std::string& message) override;
    void on_join_room_failed(net::ErrorCode code, const std::string& message) override;
    void on_join_random_failed(net::ErrorCode code, const std::string& message) override;
    void on_operation_failed(net::Operation op, net::ErrorCode code,
                             const std::string& message) override;
    void on_left_room() override;
    void on_player_entered(const net::ClientPlayer& player) override;
    void on_player_left(const net::ClientPlayer& player, bool inactive) override;
    void on_master_switched(const net::ClientPlayer& master) override;
    void on_room_properties_changed(const ValueTable& changed) override;
    void on_player_properties_changed(const net::ClientPlayer& player,
                                      const ValueTable& changed) override;
    void on_level_changed(const std::string& scene) override;
    void on_rpc(const net::RpcEvent& call) override;
    void on_spawn(const net::SpawnEvent& spawn) override;
    void on_destroy(std::int32_t view_id) override;
    void on_stream(const net::StreamEvent& stream) override;

    // A connection that dropped in a room, on its way back into its slot.
    struct Rejoin {
        net::ClientRoom room;  // as it was when the connection dropped
        std::int32_t actor = 0;
        std::uint64_t token = 0;
        std::int64_t deadline_ms = 0;  // about when the room gives the slot away
        std::int64_t next_try_ms = 0;
        std::int64_t server_offset_ms = 0;  // server time minus the client's clock
    };
    static constexpr std::int64_t kRejoinRetryMs = 1000;

    // A new client for `version` in place of the current one. False when the local server
    // cannot start.
    bool start_client(const std::string& version);
    // Puts the current client aside; it is destroyed at the next network phase, since one of
    // its own callbacks may be running.
    void retire_client();
    void step_rejoin();
    // Ends a rejoin that cannot succeed: the game hears the room left and the connection
    // closed, and `loss` is kept for the lobby.
    void give_up_room(RoomLoss loss);
    // Objects that did not come back with a rejoin's replay were destroyed while away.
    void drop_unconfirmed();
    // The room the game sees: the client's, or the dropped one while rejoining.
    const net::ClientRoom* visible_room() const;
    std::int32_t visible_actor() const;

    template <class Fn>
    void each_behaviour(const char* step, Fn&& fn);
    NetworkPlayer to_player(const net::ClientPlayer& p) const;
    Object* instantiate(const std::string& name, Vec3 position, Quat rotation, int view_id,
                        PlayerRef owner);
    void sync_scene(const std::string& scene);
    void write_streams();
    void drop_spawned_objects();
    // Marks (or unmarks) the objects that `actor` owns as those of a player who is away.
    void show_owner_away(std::int32_t actor, bool away);

    LinkFactory m_links;
    Clock m_clock;
    std::string m_address;
    std::unique_ptr<LocalServer> m_local;
    std::unique_ptr<net::Client> m_client;
    std::vector<std::unique_ptr<net::Client>> m_retired;
    std::string m_version;
    bool m_asked_disconnect = false;  // the close now under way is the game's own
    std::optional<Rejoin> m_rejoin;
    std::vector<int> m_unconfirmed;  // view ids a rejoin's replay has not named yet
    bool m_confirming = false;
    std::string m_nickname;
    std::vector<NetworkView*> m_views;  // every live view, scene and spawned
    struct PendingSpawn {
        int view_id = 0;
        PlayerRef owner;
        bool taken = false;
    };
    PendingSpawn* m_pending = nullptr;
    double m_next_send = 0.0;
    ValueTable m_empty_table;
};

}  // namespace fintide
