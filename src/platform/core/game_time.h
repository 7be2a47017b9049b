#pragma once

#include <cstdint>

namespace fintide {

// The engine's clock. Game time counts from the start of the application (not of the
// scene) and advances by the scaled frame time; it stands still while the time scale is 0.
struct GameTime {
    double time = 0.0;        // seconds of scaled game time since start
    float delta_time = 0.0f;  // scaled seconds of the current frame (a fixed step inside physics)
    float unscaled_delta = 0.0f;  // real seconds of the current frame
    float time_scale = 1.0f;
    std::uint64_t frame = 0;
    static constexpr float fixed_delta = 0.02f;  // seconds of game time per physics step
};

}  // namespace fintide
