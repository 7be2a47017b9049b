#include "match/food_drops.h"

#include <algorithm>

#include "match/food_path.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/network/network.h"
#include "platform/spline/spline.h"
#include "platform/spline/spline_follower.h"

namespace fintide {

void drop_food(Network& net, Random& random, const std::vector<Template>& kinds,
               const std::vector<Ref<Spline>>& paths, const ObjectRef& parent, int max_own) {
    if (kinds.size() < std::size_t(kFoodKinds) || paths.empty()) {
        log::error("room session: food needs four templates in lidi and a path in spliny");
        return;
    }
    if (max_own > 0 && parent) {
        // Others' copies live under the same parent; only this player's own drops count.
        const auto& all = parent->children();
        const auto mine = std::count_if(all.begin(), all.end(), [](const Object* o) {
            const auto* view = o->get<NetworkView>();
            return view && view->is_mine() && !o->is_destroyed();
        });
        if (mine >= max_own) {
            return;  // a map where nothing eats the drops
        }
    }
    const int kind = random.range_int(0, kFoodKinds);
    Object* food =
        net.spawn(kinds[std::size_t(kind)].name, Vec3(0.0f), Quat(1.0f, 0.0f, 0.0f, 0.0f), 0);
    if (!food) {
        return;
    }
    const int path = random.range_int(0, int(paths.size()));
    if (auto* follower = food->get<SplineFollower>()) {
        follower->set_spline(paths[std::size_t(path)]);
    }
    if (parent) {
        food->set_parent(parent.get());
    }
    if (auto* shared = food->get<FoodPath>()) {
        shared->announce(path);
    }
}

}  // namespace fintide
