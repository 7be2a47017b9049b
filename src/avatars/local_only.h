#pragma once

#include "platform/core/engine.h"
#include "platform/network/network.h"

namespace fintide {

// True while a remote call runs. Every operation of a behaviour can be called remotely by
// name, so an operation that deals damage as the local player (or kills his own avatar)
// refuses to run then: another player could otherwise deal blows in this player's name.
inline bool in_remote_call(const Engine& engine) {
    const Network* net = engine.find_service<Network>();
    return net && net->rpc_sender() != PlayerRef{};
}

}  // namespace fintide
