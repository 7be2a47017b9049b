#include "lobby/lobby_refresh.h"

#include "lobby/connection_retry.h"

namespace fintide {

void refresh_lobby(Engine& engine, Network& network, ConnectionRetry& retry,
                   const char* game_version, std::vector<RoomInfo>& rooms) {
    if (!network.connected() || network.game_version() != game_version) {
        retry.step(engine, network, game_version);
        return;
    }
    retry.reset();
    // Whole rows, not their number: a beach filling up or closing keeps the count. Kept as it
    // is while nothing changed, so the rows stay put under the pointer.
    std::vector<RoomInfo> listed = network.room_list();
    if (listed != rooms) {
        rooms = std::move(listed);
    }
}

}  // namespace fintide
