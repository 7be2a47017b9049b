#pragma once

namespace fintide {

class Engine;

// The pet's playground, an online-only map: the room session, a fenced lawn with the feeding
// spot, a ball, gnomes, squeaky toys, four slides, a roundabout, a trampoline, a teleport and
// a skateboard; food items dropped by the room; spawn points and an overview camera. Also the
// pet avatar "pet" and the food item templates, network-spawned by name.
void register_playground(Engine& engine);

inline constexpr const char* kPlaygroundScene = "playground";
inline constexpr const char* kPetTemplate = "pet";
inline constexpr const char* kPlaygroundFood[4] = {"food_fish", "food_can", "food_bone",
                                                   "food_milk"};

}  // namespace fintide
