#pragma once

#include <vector>

#include "platform/network/network.h"

namespace fintide {

class ConnectionRetry;
class Engine;

// A lobby's frame: (re)connects through `retry` while it has no connection of its own
// `game_version`; once connected, takes the service's room list into `rooms` whenever it
// differs.
void refresh_lobby(Engine& engine, Network& network, ConnectionRetry& retry,
                   const char* game_version, std::vector<RoomInfo>& rooms);

}  // namespace fintide
