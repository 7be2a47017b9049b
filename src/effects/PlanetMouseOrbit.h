#pragma once

#include "platform/core/behaviour.h"

namespace fintide {

// An orbit camera: pointer motion turns it round `target` (yaw free, pitch limited), the
// scroll wheel zooms in steps proportional to the distance. Reads the axes "Mouse X",
// "Mouse Y" and "Mouse ScrollWheel".
class PlanetMouseOrbit : public Behaviour {
public:
    ObjectRef target;  // nothing happens while empty
    float distance = 10.0f;
    int yMaxLimit = 80;  // degrees of pitch
    int yMinLimit = -20;
    float xSpeed = 250.0f;
    float ySpeed = 120.0f;
    int zoomRate = 25;

    // Zooming never takes the camera closer than this, nor through the target.
    static constexpr float kMinDistance = 0.01f;

    void on_start() override;
    void on_update() override;

    // One turn folded into (-360, 360] when just outside it, then clamped to [min, max].
    static float ClampAngle(float angle, float min, float max);

    float yaw() const { return x; }
    float pitch() const { return y; }

private:
    float x = 0.0f;  // yaw, degrees
    float y = 0.0f;  // pitch, degrees
};

}  // namespace fintide
