#pragma once

#include "platform/core/behaviour.h"
#include "platform/render/light.h"

namespace fintide {

// Feeds up to two lights into its object's material for shaders that light by hand:
// "_LightDirection<i>" is the direction towards the light (the reverse of its +Z, w = 0),
// "_MyLightColor<i>" its colour. Runs after the frame's updates, so lights moved this frame
// are seen.
class SynchronizeLights : public Behaviour {
public:
    Ref<Light> light0;  // either may be empty
    Ref<Light> light1;

    void on_late_update() override;

private:
    bool m_reported_missing_renderer = false;
};

}  // namespace fintide
