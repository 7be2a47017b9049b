#pragma once

#include <string>

#include "platform/core/behaviour.h"
#include "platform/network/network.h"
#include "platform/network/network_stream.h"

namespace fintide {

// The networking package's behaviour base: the service's callbacks, delivered on the main
// thread during the engine's network phase to every active, enabled NetworkBehaviour.
class NetworkBehaviour : public Behaviour {
public:
    // The view on this behaviour's object, or nullptr.
    NetworkView* network_view() const;

    virtual void on_connected_to_server() {}
    virtual void on_connection_failed(const std::string& /*reason*/) {}
    virtual void on_disconnected(const std::string& /*reason*/) {}
    virtual void on_joined_lobby() {}
    virtual void on_room_list_updated() {}
    virtual void on_created_room() {}
    virtual void on_joined_room() {}
    virtual void on_create_room_failed(int /*code*/, const std::string& /*message*/) {}
    virtual void on_join_room_failed(int /*code*/, const std::string& /*message*/) {}
    virtual void on_join_random_failed(int /*code*/, const std::string& /*message*/) {}
    virtual void on_left_room() {}
    virtual void on_player_entered(const NetworkPlayer& /*player*/) {}
    virtual void on_player_left(const NetworkPlayer& /*player*/) {}
    virtual void on_master_client_switched(const NetworkPlayer& /*master*/) {}
    virtual void on_room_properties_changed(const ValueTable& /*changed*/) {}
    virtual void on_player_properties_changed(const NetworkPlayer& /*player*/,
                                              const ValueTable& /*changed*/) {}
    // Owner: write the values; other copies: read them in the same order.
    virtual void on_serialize(NetworkStream& /*stream*/) {}
};

}  // namespace fintide
