#pragma once

#include <glm/vec4.hpp>

#include "platform/core/component.h"

namespace fintide {

// A particle emitter: while `emitting`, the renderer sprays `rate` particles a second from
// its object, each living `lifetime` seconds, flying out at about `speed` and growing from
// `size` as it fades. Headless, nothing is drawn; the switch is all.
class ParticleEmitter : public Component {
public:
    bool emitting = false;
    float rate = 40.0f;
    float lifetime = 1.0f;
    float speed = 4.0f;  // metres a second
    float size = 0.3f;   // metres across at birth
    glm::vec4 color{1.0f, 0.62f, 0.2f, 1.0f};
};

}  // namespace fintide
