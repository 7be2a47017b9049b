#pragma once

#include "platform/core/behaviour.h"

namespace fintide {

// Keeps a flat sprite turned to the main camera: the object's +Z aims at the camera, then it
// is tipped 90 degrees about its own x axis, so a quad lying in its local XZ plane (facing
// local +Y) faces the camera.
class BillboardScript : public Behaviour {
public:
    void on_update() override;
};

}  // namespace fintide
