#pragma once

#include "platform/core/component.h"

namespace fintide {

// A particle emitter: while `emitting`, the renderer sprays `rate` particles a second from
// its object, each living `lifetime` seconds. Headless, nothing is drawn; the switch is all.
class ParticleEmitter : public Component {
public:
    bool emitting = false;
    float rate = 40.0f;
    float lifetime = 1.0f;
};

}  // namespace fintide
