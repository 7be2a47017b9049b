#pragma once

#include <functional>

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
};

}  // namespace fintide
