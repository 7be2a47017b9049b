#pragma once

#include <array>
#include <string>

namespace fintide {

class Engine;

// One kind of prey as its template sets it up.
struct PreyKind {
    const char* name;     // template name, also the mesh's name
    int life;             // bites to eat: life / 25 + 1
    float speed;          // along its path, units per second
    float radius;         // of its capsule collider
    float length;         // tip to tip, along its heading
    float swim_speed;     // animation speed of its swim motion
    const char* remains;  // template left where it is eaten
};

// The five animal kinds, in the order of the shark's prey words.
extern const std::array<PreyKind, 5> kAnimalPrey;
// The swimming people.
extern const std::array<PreyKind, 3> kSwimmerPrey;

void register_prey_templates(Engine& engine);

}  // namespace fintide
