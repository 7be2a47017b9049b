#pragma once

#include <map>
#include <string>

#include "platform/core/component.h"
#include "values/value.h"

namespace fintide {

// Named properties of a material; shaders read what they know.
struct Material {
    std::string shader = "lit";
    glm::vec4 color{1.0f};
    std::map<std::string, float> floats;
};

// Draws a procedural mesh (by name) at its object.
class MeshRenderer : public Component {
public:
    std::string mesh;
    Material material;
    bool visible = true;
    // Metres across of a soft round shadow on dry ground below the object; 0: none.
    float shadow = 0.0f;
    // The point the shadow lies under, in the object's own space: a lying figure's middle
    // rather than its feet.
    Vec3 shadow_centre{0.0f};
};

// A mesh that bends with the swim motion of its object's Animation.
class SkinnedMeshRenderer : public MeshRenderer {};

// The swim motion: a clip name and its playback speed (1 is normal).
class Animation : public Component {
public:
    std::string clip = "swim";
    float speed = 1.0f;
    float phase = 0.0f;  // advanced by the renderer: phase += speed × frame time
};

}  // namespace fintide
