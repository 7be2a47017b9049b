#pragma once

#include "platform/core/engine_system.h"

namespace fintide {

// The full-screen blood overlay. Its two values are shared by every user: the blood amount,
// which fades by itself, and the minimum amount, below which it never fades. Drawn as a red
// vignette whose strength is amount() clamped to [0, 1].
class BloodOverlay : public EngineSystem {
public:
    float amount = 0.0f;
    float minimum = 0.0f;
    float fade_per_second = 0.5f;  // in game time: the overlay freezes with the game

    void begin_frame(Engine& engine) override;
    float shown() const;  // clamp(amount, 0, 1)
};

}  // namespace fintide
