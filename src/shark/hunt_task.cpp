#include "shark/hunt_task.h"

#include <optional>
#include <utility>

#include "platform/core/engine.h"
#include "platform/spline/spline_follower.h"

namespace fintide {

namespace {
// Prey words by kind: the word for a count of 1, then the one for other counts.
constexpr const char* kPreyWords[kPeopleKind + 1][2] = {
    {" BEAKED WHALE", " BEAKED WHALES"},
    {" DOLPHIN", " DOLPHINS"},
    {" FIN WHALE", " FIN WHALES"},
    {" ORCA", " ORCAS"},
    {" SQUID", " SQUIDS"},
    {" HUMAN", " PEOPLE"},
};

void spawn_on_path(Engine& engine, Object* parent, const Template& kind, const Ref<Spline>& path) {
    Object* prey = engine.spawn(kind, std::nullopt, std::nullopt, parent);
    if (!prey) {
        return;
    }
    if (auto* follower = prey->get<SplineFollower>()) {
        follower->set_spline(path);
    }
}
}  // namespace

HuntTask draw_hunt_task(Random& random, bool people_only) {
    HuntTask task;
    task.draw = random.range_int(1, kTaskDraws);
    task.kind = random.range_int(0, kAnimalKinds);
    if (people_only) {
        task.draw = kPeopleTask;
    }
    if (task.draw == kPeopleTask) {
        task.kind = kPeopleKind;
    }
    return task;
}

void shuffle_paths(std::vector<int>& order, Random& random) {
    const int n = static_cast<int>(order.size());
    for (int i = 0; i < n; ++i) {
        const int j = random.range_int(i, n);
        std::swap(order[i], order[j]);
    }
}

void spawn_people_task(Engine& engine, Object* parent, const std::vector<Template>& swimmers,
                       const std::vector<Ref<Spline>>& paths, const std::vector<int>& order) {
    if (swimmers.empty()) {
        return;
    }
    for (std::size_t i = 0; i < paths.size() && i < order.size(); ++i) {
        const Template& kind = swimmers[engine.random().range_int(0, int(swimmers.size()))];
        if (order[i] >= 0 && order[i] < int(paths.size())) {
            spawn_on_path(engine, parent, kind, paths[order[i]]);
        }
    }
}

void spawn_animal_task(Engine& engine, Object* parent, const std::vector<Template>& kinds, int kind,
                       int count, const std::vector<Ref<Spline>>& paths,
                       const std::vector<int>& order) {
    if (kind < 0 || kind >= int(kinds.size())) {
        return;
    }
    const int animals = kAnimalsPerCount * count;
    for (int i = 0; i < animals && i < int(order.size()); ++i) {
        if (order[i] >= 0 && order[i] < int(paths.size())) {
            spawn_on_path(engine, parent, kinds[kind], paths[order[i]]);
        }
    }
}

void clear_task(Engine& engine, Object& parent) {
    // Copy: destroy() only marks, but keep the loop independent of the child list.
    const std::vector<Object*> prey = parent.children();
    for (Object* child : prey) {
        engine.destroy(*child);
    }
}

bool is_task_kind(int kind) {
    return kind >= 0 && kind <= kPeopleKind;
}

std::string task_caption(int kind, int left) {
    // Only a count of 1 is singular: "KILL 0 ORCAS", not "KILL 0 ORCA".
    return "KILL " + std::to_string(left) + kPreyWords[kind][left == 1 ? 0 : 1];
}

}  // namespace fintide
