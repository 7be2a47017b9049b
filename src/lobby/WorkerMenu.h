#pragma once

#include <vector>

#include "platform/network/network.h"
#include "platform/network/network_behaviour.h"

namespace fintide {

// The online lobby beside the main menu on the menu's scene object. The main menu drives it
// through these fields; the lobby's window and its room operations build on them.
class WorkerMenu : public NetworkBehaviour {
public:
    bool show = false;       // the lobby draws its window
    bool play2 = false;      // it keeps retrying the connection and refreshing the room list
    int indexCheckboxu = 0;  // the chosen map: 0 "Hra", 1 "island scene"
    std::vector<RoomInfo> allRooms;  // the room list as the service last gave it
};

}  // namespace fintide
