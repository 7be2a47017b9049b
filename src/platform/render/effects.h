#pragma once

#include <glm/vec4.hpp>

#include "values/value.h"

namespace fintide {

// A handful of particles thrown out at once from `at`: a muzzle flash, sparks off a wall, a
// puff where a bite lands. `spread` 0 sends them all along `direction`, 1 all round.
struct Spray {
    Vec3 at{0.0f};
    Vec3 direction{0.0f, 1.0f, 0.0f};
    int count = 8;
    float speed = 3.0f;     // metres a second
    float spread = 1.0f;    // 0..1
    float lifetime = 0.3f;  // seconds
    float size = 0.1f;      // metres across at birth
    glm::vec4 colour{1.0f, 0.85f, 0.4f, 1.0f};
};

// A bright bolt flying from `from` to `to` (a tracer): `length` metres of it travel at `speed`
// and are gone on arrival.
struct Streak {
    Vec3 from{0.0f};
    Vec3 to{0.0f};
    float speed = 250.0f;  // metres a second
    float length = 5.0f;   // metres
    float width = 0.04f;   // metres
    glm::vec4 colour{1.0f, 0.9f, 0.55f, 0.9f};
};

}  // namespace fintide
