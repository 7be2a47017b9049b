#pragma once

#include "platform/network/network_behaviour.h"

namespace fintide {

// The online shark's score transfer: adds points to the local player's "Kills", on the
// owner's machine only and only when the owner started it. zralok pays each meal into it.
class prenosinfa2 : public NetworkBehaviour {
public:
    void operations(OperationTable& table) override;
    void on_serialize(NetworkStream& /*stream*/) override {}

    void prenos(int skore);
    // Remote call "doSkore": (skore: int, player: the sender's local player).
    void doSkore(Value args);
};

}  // namespace fintide
