#pragma once

#include "values/value.h"

namespace fintide {

class MeshBuilder;

// An axis-aligned box from corner `lo` to corner `hi`, its six faces facing out.
void add_box(MeshBuilder& b, Vec3 lo, Vec3 hi, glm::vec4 colour);

}  // namespace fintide
