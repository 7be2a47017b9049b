#pragma once

#include "platform/core/registry.h"
#include "values/value.h"

namespace fintide {

class Engine;
class Object;
class jidlo;

// A prey's life (jidlo::zivoty) starts at 100; each bite takes 25, so the fifth eats it.
constexpr int kBiteDamage = 25;
constexpr int kBleedingLife = 50;          // a prey bitten down to this bleeds
constexpr double kMealGraceSeconds = 3.0;  // after a meal no other prey counts (jidloCooldown)
// An online meal pays [kMealPointsMin, kMealPointsEnd) points into the player's "Kills".
constexpr int kMealPointsMin = 20;
constexpr int kMealPointsEnd = 50;

// One bite into `prey` (`food` its jidlo) unless it is already eaten: its life drops, and a
// prey bitten low bleeds `blood` beside it, each of two clouds on a coin toss. Each cloud is
// sent "BleedFrom" with `bitten_at`, the world point the teeth met, where its look starts.
void bite_prey(Engine& engine, Object& prey, jidlo& food, const Template& blood, Vec3 bitten_at);
// True once bites took the prey below 0.
bool is_eaten(const jidlo& food);

}  // namespace fintide
