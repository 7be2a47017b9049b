#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/network/network.h"

namespace fintide {

// Kills of a player, or nothing when the player has none. A value of another type throws:
// the step that asked is abandoned.
std::optional<int> kills_of(const NetworkPlayer& p);
// The value of an int property, or nothing when absent or of another type.
std::optional<int> int_property(const NetworkPlayer& p, const char* key);
// The player's team name, or nothing when absent or not a string.
std::optional<std::string> team_of(const NetworkPlayer& p);

// The leader sort's comparison: B's kills minus A's; 0 when either has none.
int kills_difference(const NetworkPlayer& a, const NetworkPlayer& b);
// Most kills first; players without kills keep their place among their neighbours.
void sort_by_kills(std::vector<NetworkPlayer>& players);

}  // namespace fintide
