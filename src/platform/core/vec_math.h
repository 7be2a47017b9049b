#pragma once

#include <cmath>

#include "values/value.h"

namespace fintide {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318530718f;

// A vector with no NaN or infinite part: what positions and velocities from outside must be.
inline bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace fintide
