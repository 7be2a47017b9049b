/*
 * Stores a vector as four named floats and joins them again, both ways through one suffix table.
 */
#include "platform/render/material_vectors.h"

#include <array>

namespace fintide {

namespace {

constexpr std::array<const char*, 4> kSuffixes{".x", ".y", ".z", ".w"};

}  // namespace

void set_vector(Material& material, const std::string& name, glm::vec4 value) {
    for (int i = 0; i < 4; ++i) {
        // A value of 0.5 in y under "tint" lands in "tint.y", replacing what was there.
        material.floats[name + kSuffixes[i]] = value[i];
    }
}

std::optional<glm::vec4> get_vector(const Material& material, const std::string& name) {
    glm::vec4 out{0.0f};
    for (int i = 0; i < 4; ++i) {
        auto it = material.floats.find(name + kSuffixes[i]);
        if (it == material.floats.end()) {
            return std::nullopt;
        }
        out[i] = it->second;
    }
    return out;
}

}  // namespace fintide
