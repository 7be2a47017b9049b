#pragma once

namespace fintide {

// Every client publishes its round trip as a player property, for the boards' PING column.
constexpr float kPingPeriod = 5.0f;  // seconds between two publications

// How many publications are due at game time `now`; moves `next` on by `period` for each.
// After a pause of more than a period it starts again from the last frame instead of
// catching up.
int pings_due(double& next, double now, double frame_seconds, float period);

}  // namespace fintide
