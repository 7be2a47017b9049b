#pragma once

#include <array>
#include <string>
#include <vector>

#include "values/value.h"

namespace fintide {

class Engine;
class Object;
class RoomMultiplayerMenu;

// Where a player's avatar starts, in world space.
struct SpawnPoint {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// What differs between the online maps' room sessions; build_room_session() makes the rest
// the same on every map.
struct RoomSessionLayout {
    Object* session_parent = nullptr;  // the session's parent; none: the scene's top level
    Object* parent = nullptr;          // of the paths, the food, the spawn points and the camera
    std::string avatar;                // the template the room spawns for each player
    std::vector<std::string> food;     // the templates of the food the room drops
    std::string paths_group = "food paths";  // the paths' parent object
    std::string path_name = "food path ";    // numbered from 1: "food path 1", "food path 2", ...
    std::vector<std::vector<Vec3>> paths;    // closed loops the food follows, in the group's space
    std::string food_group = "food";         // the dropped food's parent object
    std::array<std::vector<SpawnPoint>, 2> spawns;  // team 1's, team 2's
    // The overview camera, shown while the player has no avatar.
    Vec3 camera_position{0.0f};
    Vec3 camera_look{0.0f, 0.0f, 1.0f};  // a direction; up is world +Y
    float camera_far_clip = 1000.0f;
    glm::vec4 camera_background{0.0f, 0.0f, 0.0f, 1.0f};
};

// Builds the room session "room session" (tag "MP") with its kill feed and the child the
// avatars find by the tag "Network", and what every online map gives it: the food paths and
// parent, the team spawn points and the overview camera. Returns the session for what only
// one map sets.
RoomMultiplayerMenu& build_room_session(Engine& engine, const RoomSessionLayout& layout);

}  // namespace fintide
