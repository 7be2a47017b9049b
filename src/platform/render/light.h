#pragma once

#include <glm/vec4.hpp>

#include "platform/core/component.h"

namespace fintide {

enum class LightType : std::uint8_t { directional, point, spot };

// A light on a scene object, shining along the object's +Z. Shaders that light by hand
// read it through material properties (see the effects' light sync).
class Light : public Component {
public:
    LightType type = LightType::directional;
    glm::vec4 color{1.0f};
    float intensity = 1.0f;
    float range = 10.0f;  // world units; point and spot lights only
};

}  // namespace fintide
