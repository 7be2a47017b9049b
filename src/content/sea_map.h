#pragma once

#include <functional>
#include <string>

#include "values/value.h"

namespace fintide {

class Engine;
class Object;

// What differs between the two shark maps; everything else is built the same way.
struct SeaMapLayout {
    std::string scene;
    std::function<float(float x, float z)> floor_height;  // world y of the sea floor
    float water_level = 30.0f;                            // world y of the surface
    float camera_far_clip = 300.0f;
    glm::vec4 water_colour{0.03f, 0.22f, 0.32f, 1.0f};
    std::string floor_surface = "sand";
    // Builds the map's own scenery under `scenery` and its two quality objects.
    std::function<void(Engine&, Object& scenery, Object& quality_low, Object& quality_high)>
        build_scenery;
};

class MapEdge;

// The sea maps' edge on a shark: it turns him back toward the hunting grounds.
MapEdge& add_sea_edge(Object& shark);

// Builds a whole shark map: terrain, the mode switch with its online and single-player
// content, the shark with its controls and screens, the prey paths and the advert carriers.
void build_sea_map(Engine& engine, const SeaMapLayout& layout);

}  // namespace fintide
