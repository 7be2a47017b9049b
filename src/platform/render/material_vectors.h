#pragma once

#include <optional>
#include <string>

#include <glm/vec4.hpp>

#include "platform/render/mesh_renderer.h"

namespace fintide {

// Vector and colour properties of a material, kept among its named floats as four entries
// "<name>.x" … "<name>.w", so shaders that read floats by name find them too.
void set_vector(Material& material, const std::string& name, glm::vec4 value);
// Empty when any of the four entries is missing.
std::optional<glm::vec4> get_vector(const Material& material, const std::string& name);

}  // namespace fintide
