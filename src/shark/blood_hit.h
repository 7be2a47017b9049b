#pragma once

namespace fintide {

class BloodOverlay;

constexpr float kFullLife = 100.0f;  // HP between hits: the shark heals at once
// Every hit counts this much more life lost, so even a small one leaves a lasting tint.
constexpr float kHitLifeSurcharge = 15.0f;
// A lunge through the water of a fresh kill reddens the screen by this much, every
// damageDelay seconds while the meal's grace lasts.
constexpr int kMealSplashHit = 10;

// Reddens the screen for a hit of `amount`: a flash of `blood_per_hit` for each point of the
// hit per point of `life` left, and a floor of up to `max_tint` by the share of life lost.
// `life` is whole again afterwards: hits show, they never kill.
void show_blood_hit(BloodOverlay& overlay, float& life, int amount, float blood_per_hit,
                    float max_tint);

}  // namespace fintide
