#pragma once

#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

namespace fintide {

// Keeps the body a player steers (the shark, the pet, a person) on its map. Within `soft`
// units of the edge it turns the body back toward the nearest prey under `hunt` (else toward
// `centre`), or, for bodies that keep their own heading, pushes it inward, harder the nearer
// the edge; at the edge it stops it. Boxes
// in `open` are left alone: places where falling off the map is part of the game. A copy
// of another player's body is moved by its owner, so it is left alone too.
class MapEdge : public Behaviour {
public:
    struct Box {
        Vec3 min{0.0f}, max{0.0f};  // world x and z; y is ignored
    };
    Vec3 centre{0.0f};                   // world; the body is turned toward it
    Vec3 half_size{70.0f, 0.0f, 70.0f};  // half the free region across x and z, units
    float radius = 0.0f;                 // above 0: the free region is this round one instead
    float soft = 15.0f;                  // units inside the edge where the turn starts
    float turn_rate = 220.0f;            // degrees per second at the edge
    float push_speed = 6.0f;             // units per second at the edge, when not turning
    bool turn = true;                    // false: push back only (a person aims himself)
    std::vector<Box> open;
    ObjectRef hunt;  // the parent of the prey to turn toward; unset or empty: the centre

    void on_update() override;

    // How far (0 to 1) a point is into the soft band; 0 inside it, 1 at the edge or past it.
    float depth(Vec3 position) const;

private:
    bool m_turning = false;  // turning back: on until the body heads home, wherever it is
};

}  // namespace fintide
