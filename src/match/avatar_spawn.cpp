#include "match/avatar_spawn.h"

#include <cmath>

#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/network/network.h"
#include "platform/physics/character_mover.h"

namespace fintide {

namespace {
const Quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};
}

SpawnedAvatar spawn_at_any_point(Network& net, Random& random, const std::string& avatar,
                                 const std::vector<ObjectRef>& points) {
    if (points.empty()) {
        return {};
    }
    const int index = random.range_int(0, int(points.size()));
    Object* made = net.spawn(avatar, Vec3(0.0f), kIdentity, 0);
    if (!made) {
        return {};
    }
    CharacterMover* mover = made->get_in_children<CharacterMover>();
    Object& body = mover ? mover->object() : *made;
    if (Object* point = points[std::size_t(index)].get()) {
        body.set_position(point->position());
        // The heading of the point's forward: Euler angles would fold a heading past ±90° back
        // towards the front.
        const Vec3 ahead = point->local_rotation() * Vec3(0.0f, 0.0f, 1.0f);
        const float yaw = std::atan2(ahead.x, ahead.z);
        body.set_local_rotation(glm::angleAxis(yaw, Vec3(0, 1, 0)));
    }
    return {made, &body};
}

Object* spawn_at_team_point(Network& net, Random& random, const std::string& avatar,
                            const std::vector<ObjectRef>& points) {
    if (points.empty()) {
        return nullptr;
    }
    const int index = random.range_int(0, int(points.size()));
    Object* point = points[std::size_t(index)].get();
    return net.spawn(avatar, point ? point->position() : Vec3(0.0f),
                     point ? point->rotation() : kIdentity, 0);
}

}  // namespace fintide
