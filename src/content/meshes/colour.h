#pragma once

#include <glm/vec4.hpp>

namespace fintide {

// A mesh's vertex colour: opaque unless said otherwise.
using Colour = glm::vec4;

constexpr Colour rgb(float r, float g, float b) {
    return {r, g, b, 1.0f};
}

}  // namespace fintide
