#pragma once

namespace fintide {

// The single-player shark's hunger clock: a point every two seconds, ten back per meal.
constexpr float kHungerFull = 100.0f;       // hlad at the start; the bar shows hlad / kHungerFull
constexpr double kHungerTickSeconds = 2.0;  // game seconds between two drops
constexpr float kHungerPerTick = 1.0f;
constexpr float kHungerPerMeal = 10.0f;  // a meal may overfill the bar; the next tick trims it

// True once more than kHungerTickSeconds have passed since the tick at `last_tick`.
bool hunger_tick_due(double last_tick, double now);
// One tick at `now`: hunger drops a point, and an overfull bar (a point or more above full)
// is trimmed to full. True when the shark has starved.
bool tick_hunger(float& hunger, double& last_tick, double now);

}  // namespace fintide
