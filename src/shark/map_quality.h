#pragma once

#include <array>

#include "platform/core/ref.h"

namespace fintide {

class Engine;
class Terrain;

// The three quality levels the game offers (QualitySettings' "Good", "Beautiful", "Fantastic").
constexpr int kGoodQuality = 3;
constexpr int kBeautifulQuality = 4;
constexpr int kFantasticQuality = 5;

// What the quality level `level` changes on the running shark map. The open sea swaps two sets
// of scenery, `sets` [0] for Good, [1] for the two better levels; the island instead draws
// further and denser with each level (and hides set [0] at Good). Another level changes nothing.
void apply_map_quality(Engine& engine, int level, const std::array<ObjectRef, 2>& sets,
                       Terrain* terrain);

}  // namespace fintide
