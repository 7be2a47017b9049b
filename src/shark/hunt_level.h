#pragma once

#include <string>

namespace fintide {

// Each task done is a level up; starving costs two.
constexpr int kLevelsLostStarving = 2;

// The level stored after starving at `level`: never below 0.
int level_after_starving(int level);
// "LEVEL: 3".
std::string level_caption(int level);

}  // namespace fintide
