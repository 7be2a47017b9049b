#pragma once

namespace fintide {

class Engine;
class Object;
struct SeaMapLayout;

// The online half of a shark map, under `online` (shown only when the game is online): the
// room session's object with the kill feed, the food paths and parent, the team spawn points,
// the overview camera and the advert carriers.
void build_online_content(Engine& engine, Object& online, const SeaMapLayout& layout);

// The network-spawned templates of the online mode: the player's shark "online_shark", the
// four food kinds and their self-removing remains.
void register_online_templates(Engine& engine);

// Template names, as the session and tests name them.
inline constexpr const char* kOnlineShark = "online_shark";
inline constexpr const char* kOnlineFood[4] = {"food_swimmer", "food_dolphin", "food_squid",
                                               "food_diver"};

}  // namespace fintide
