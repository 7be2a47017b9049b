#include "shark/blood_hit.h"

#include <algorithm>

#include "platform/render/blood_overlay.h"

namespace fintide {

void show_blood_hit(BloodOverlay& overlay, float& life, int amount, float blood_per_hit,
                    float max_tint) {
    life -= static_cast<float>(amount) + kHitLifeSurcharge;
    overlay.amount += std::clamp(static_cast<float>(amount) * blood_per_hit / life, 0.0f, 1.0f);
    overlay.minimum = max_tint * (kFullLife - life) / kFullLife;
    life = kFullLife;
}

}  // namespace fintide
