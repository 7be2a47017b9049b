#pragma once

#include "platform/core/engine.h"
#include "platform/network/network.h"

namespace fintide {

// True while a remote call runs. Other players reach only the operations offered to them
// (add_remote), but such a call's handler may set off effects here (a blast's copy); an
// operation that deals damage as the local player (or kills his own avatar) refuses to run
// inside one, so no remote call ever deals blows in this player's name.
inline bool in_remote_call(const Engine& engine) {
    const Network* net = engine.find_service<Network>();
    return net && net->rpc_sender() != PlayerRef{};
}

}  // namespace fintide
