#pragma once

#include "platform/core/component.h"
#include "platform/core/value.h"

namespace fintide {

// The capsule character mover: moves its object by a displacement, sliding along solid
// colliders and the terrain, and remembers whether the last move touched ground. It never
// passes through the terrain, however large the displacement. The capsule stands along the
// world Y axis, centred on the object's position plus `center`.
class CharacterMover : public Component {
public:
    float radius = 0.5f;
    float height = 2.0f;
    Vec3 center{0.0f};
    // Ground is a contact whose surface faces up at most this many degrees from vertical.
    float slope_limit = 45.0f;
    float skin = 0.01f;

    enum class CollisionFlags : std::uint8_t { none = 0, sides = 1, above = 2, below = 4 };

    // Moves by `displacement` (world units) with collisions; returns what it touched.
    std::uint8_t move(Vec3 displacement);
    bool is_grounded() const { return m_grounded; }
    Vec3 velocity() const { return m_velocity; }  // of the last move, per second of frame time

private:
    bool m_grounded = false;
    Vec3 m_velocity{0.0f};
};

}  // namespace fintide
