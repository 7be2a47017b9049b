#pragma once

#include <functional>
#include <string>

#include "platform/core/component.h"

namespace fintide {

// Terrain drawing: detail objects (weed, rocks, grass) are drawn out to `detail_distance`
// with `detail_density` in [0, 1] of their full count. The shape is the object's
// TerrainCollider's height function.
class Terrain : public Component {
public:
    float detail_distance = 80.0f;
    float detail_density = 1.0f;
    std::string surface = "sand";  // the material family of the ground
    // The ground lies under the sea: weed and rocks, the surface overhead, the blue haze.
    // Dry land (the arenas, the playground) gets grass tufts and stones under open sky.
    bool under_sea = true;
};

}  // namespace fintide
