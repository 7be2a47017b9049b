#include "shark/hunger.h"

namespace fintide {

bool hunger_tick_due(double last_tick, double now) {
    return now - last_tick > kHungerTickSeconds;
}

bool tick_hunger(float& hunger, double& last_tick, double now) {
    last_tick = now;
    hunger -= kHungerPerTick;
    if (hunger >= kHungerFull + 1.0f) {
        hunger = kHungerFull;
        return false;
    }
    return hunger <= 0.0f;
}

}  // namespace fintide
