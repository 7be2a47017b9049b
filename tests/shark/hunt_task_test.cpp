#include "shark/hunt_task.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/spline/spline.h"

namespace fintide::test {
namespace {

// The seeded run's story depends on a task drawing the same numbers whether or not the run's
// first seconds force a people task.
TEST(HuntTask, DrawsInRangeAndUsesTheSameRandomnessWhenPeopleAreForced) {
    Random free(7), forced(7);
    for (int i = 0; i < 200; ++i) {
        const HuntTask task = draw_hunt_task(free, false);
        ASSERT_GE(task.draw, 1);
        ASSERT_LT(task.draw, kTaskDraws);
        if (task.draw == kPeopleTask) {
            EXPECT_EQ(task.kind, kPeopleKind);
        } else {
            EXPECT_GE(task.kind, 0);
            EXPECT_LT(task.kind, kAnimalKinds);
        }
        const HuntTask people = draw_hunt_task(forced, true);
        EXPECT_EQ(people.draw, kPeopleTask);
        EXPECT_EQ(people.kind, kPeopleKind);
    }
    EXPECT_EQ(free.range_int(0, 1000000), forced.range_int(0, 1000000));
}

// A scene that gives fewer path indices or paths than a task wants gets the prey that fit,
// never a read past the end.
TEST(HuntTask, AnimalsSpawnOnlyOnPathsThatExist) {
    struct Case {
        const char* what;
        std::vector<int> order;
        int paths;
        int count;
        int spawned;
    };
    const Case cases[] = {
        {"two per count", {0, 1, 2, 3, 4, 5, 6, 7}, 8, 3, 6},
        {"short order", {0, 1, 2}, 8, 4, 3},
        {"index past the paths", {0, 9, 1, 2}, 3, 2, 3},
        {"no paths", {0, 1}, 0, 1, 0},
    };
    for (const Case& c : cases) {
        Engine engine;
        engine.templates().add("orca",
                               [](Engine& e) -> Object& { return e.create_object("orca"); });
        Object& parent = engine.create_object("prey");
        std::vector<Ref<Spline>> paths;
        for (int i = 0; i < c.paths; ++i) {
            Object& path = engine.create_object("path");
            path.add<Spline>();
            paths.push_back(path.get_ref<Spline>());
        }
        spawn_animal_task(engine, &parent, {Template{"orca"}}, 0, c.count, paths, c.order);
        EXPECT_EQ(int(parent.children().size()), c.spawned) << c.what;
    }
}

}  // namespace
}  // namespace fintide::test
