#pragma once

#include <vector>

#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace fintide {

class Network;
class Random;
class Spline;

// Every client of a room drops food of its own: the others see it through the network.
constexpr float kFoodPeriod = 6.0f;  // seconds between two drops of one client
constexpr int kFoodKinds = 4;        // the first four food templates are dropped

// One drop: a random kind of `kinds` on a random path of `paths`, under `parent`, told to the
// other copies. Nothing while this client has `max_own` drops alive under `parent` (0: no
// limit), or when `kinds` has fewer than kFoodKinds or `paths` none (logged).
void drop_food(Network& net, Random& random, const std::vector<Template>& kinds,
               const std::vector<Ref<Spline>>& paths, const ObjectRef& parent, int max_own);

}  // namespace fintide
