#pragma once

#include <string>
#include <vector>

#include "platform/core/ref.h"

namespace fintide {

class Network;
class Object;
class Random;

// A spawned avatar and the object that carries its character mover (the avatar itself when
// it has none).
struct SpawnedAvatar {
    Object* avatar = nullptr;
    Object* body = nullptr;
};

// Free for all: the avatar is made at the origin and its body moved to a random point of
// `points`, turned to the point's heading. Nothing when there is no point or no avatar.
SpawnedAvatar spawn_at_any_point(Network& net, Random& random, const std::string& avatar,
                                 const std::vector<ObjectRef>& points);
// A team's member: the avatar is made at a random point of its team, in the point's pose.
Object* spawn_at_team_point(Network& net, Random& random, const std::string& avatar,
                            const std::vector<ObjectRef>& points);

}  // namespace fintide
