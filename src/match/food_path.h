#pragma once

#include "platform/network/network_behaviour.h"

namespace fintide {

// Online food swims a path that only its spawner picks. This tells the other copies which of
// the room session's paths it is, so every player sees the food where its owner does; late
// joiners get it from the buffer. Only the owner's word is taken.
class FoodPath : public NetworkBehaviour {
public:
    // Owner: sends the path index (into the session's `spliny`) to the other copies.
    void announce(int path);
    void operations(OperationTable& table) override;
    void SetPath(int path);
};

}  // namespace fintide
