/*
 * Fades the shared blood amount each frame, down to its floor.
 */
#include "platform/render/blood_overlay.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"

namespace fintide {

void BloodOverlay::begin_frame(Engine& engine) {
    amount = std::max(minimum, amount - fade_per_second * engine.delta_time());
}

float BloodOverlay::shown() const {
    // Clamp would let NaN through, so it draws nothing instead.
    return std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0.0f;
}

}  // namespace fintide
