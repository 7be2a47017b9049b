#include "shark/hunt_level.h"

#include <algorithm>

namespace fintide {

int level_after_starving(int level) {
    return std::max(level - kLevelsLostStarving, 0);
}

std::string level_caption(int level) {
    return "LEVEL: " + std::to_string(level);
}

}  // namespace fintide
