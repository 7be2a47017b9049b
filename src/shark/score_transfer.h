#pragma once

#include <optional>

#include "values/value.h"

namespace fintide {

class Network;
class NetworkBehaviour;

// The online score transfer of the shark and of the pet (prenosinfa): "doSkore" to all with
// (points, the local player). Only the owner's copy, hearing its own player's transfer as stamped
// by the service, may act on it, so nothing another player sends can change this player's score.
void send_score_transfer(NetworkBehaviour& creature, int skore);
// The points of a transfer this copy should apply, or nothing. A malformed argument throws
// EngineError, which abandons the call.
std::optional<int> own_score_transfer(NetworkBehaviour& creature, const Value& args);

// The local player's score, the "Kills" the scoreboard shows; what a transfer changes.
int own_score(const Network& net);
void set_own_score(Network& net, int score);

}  // namespace fintide
