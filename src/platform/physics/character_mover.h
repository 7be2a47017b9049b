#pragma once

#include "platform/core/component.h"
#include "values/value.h"

namespace fintide {

// The capsule character mover: moves its object by a displacement, sliding along solid
// colliders and the terrain, and remembers whether the last move touched ground. It never
// ends below the terrain, however large the displacement, and cannot skip a thin solid: long
// moves near solids advance in steps no longer than the radius. The capsule stands along
// the world Y axis, centred on the object's position plus `center` (not rotated or scaled).
// Triggers and the colliders of its own object (and its children) do not block it. With no
// PhysicsWorld service it moves freely.
class CharacterMover : public Component {
public:
    float radius = 0.5f;
    float height = 2.0f;  // tip to tip; never less than two radii in effect
    Vec3 center{0.0f};
    // Ground is a contact whose surface faces up at most this many degrees from vertical.
    float slope_limit = 45.0f;
    // A solid closer than this (world units) and being moved into counts as touched.
    float skin = 0.01f;

    enum class CollisionFlags : std::uint8_t { none = 0, sides = 1, above = 2, below = 4 };

    // Moves by `displacement` (world units): first along XZ, then along Y, each part
    // followed by lifting the capsule's bottom onto the terrain. Returns the CollisionFlags
    // bits touched. A non-finite displacement is logged and ignored.
    std::uint8_t move(Vec3 displacement);
    // The last move's downward part was stopped by terrain or the top of a solid (or the
    // terrain lifted it).
    bool is_grounded() const { return m_grounded; }
    // Of the last move: the distance actually moved per second of frame time (zero when
    // the frame time is zero).
    Vec3 velocity() const { return m_velocity; }

private:
    bool m_grounded = false;
    Vec3 m_velocity{0.0f};
};

}  // namespace fintide
