#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

namespace fintide {

class zralok;

// Carries a lunge home: when the shark beside it starts an attack with prey just ahead, the
// shark turns toward that prey for the lunge's second, so a lunge a player aims roughly still
// bites.
class LungeAim : public Behaviour {
public:
    float range = 12.0f;       // units: prey this near ...
    float cone = 35.0f;        // ... and this many degrees either side of the heading
    float turn_rate = 240.0f;  // degrees per second toward it

    void on_update() override;

private:
    ObjectRef m_target;
    bool m_was_attacking = false;
};

// Degrees from `heading` to `to`, seen from above; positive: `to` lies to the right.
float turn_angle(Vec3 heading, Vec3 to);

}  // namespace fintide
