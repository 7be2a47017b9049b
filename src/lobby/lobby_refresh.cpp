#include "lobby/lobby_refresh.h"

#include "lobby/connection_retry.h"

namespace fintide {

void refresh_lobby(Engine& engine, Network& network, ConnectionRetry& retry,
                   const char* game_version, std::vector<RoomInfo>& rooms) {
    if (!network.connected()) {
        retry.step(engine, network, game_version);
        return;
    }
    retry.reset();
    std::vector<RoomInfo> listed = network.room_list();
    if (listed.size() != rooms.size()) {
        rooms = std::move(listed);
    }
}

}  // namespace fintide
