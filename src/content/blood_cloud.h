#pragma once

#include "platform/core/behaviour.h"

namespace fintide {

// A blood cloud in the water: it swells and thins out, then removes itself, so a long hunt
// does not fill the sea with clouds.
class BloodCloud : public Behaviour {
public:
    float lifetime = 4.0f;  // seconds of game time
    float growth = 0.6f;    // scale added per second

    void on_start() override;
    void on_update() override;

private:
    double m_born = 0.0;
};

}  // namespace fintide
