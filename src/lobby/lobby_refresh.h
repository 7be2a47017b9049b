#pragma once

#include <vector>

#include "platform/network/network.h"

namespace fintide {

class ConnectionRetry;
class Engine;

// A lobby's frame: reconnects through `retry` while the service cannot be reached; once
// connected, takes the service's room list into `rooms` when the number of rooms changed.
void refresh_lobby(Engine& engine, Network& network, ConnectionRetry& retry,
                   const char* game_version, std::vector<RoomInfo>& rooms);

}  // namespace fintide
