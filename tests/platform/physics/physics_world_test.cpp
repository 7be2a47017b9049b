/*
 * Checks how the world turns overlapping colliders into enter, stay and exit callbacks, how few
 * shape tests that takes, and what its queries return. A contact needs at least one trigger and
 * two different objects; it gets enter on its first step, stay on later ones and exit when the
 * shapes part. Contacts that end because a collider is disabled, deactivated or destroyed are
 * dropped without exit. Several tests change the scene from inside a callback, while other
 * contacts are still waiting for their turn.
 */
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>

#include "physics_fixture.h"
#include "platform/core/random.h"

namespace fintide::test {
namespace {

using TriggerContacts = PhysicsFixture;

TEST_F(TriggerContacts, SphereThroughCapsuleEntersOnceStaysEachStepExitsOnce) {
    Object& fish = make("fish", {-5.0f, 0.0f, 0.0f});
    sphere(fish, 0.5f, true);
    auto& fish_log = fish.add<ContactLog>();
    Object& prey = make("prey", {0.0f, 0.0f, 0.0f});
    capsule(prey, 0.5f, 2.0f, false);
    auto& prey_log = prey.add<ContactLog>();

    // Steps of 0.5 from -5 to +5: the shapes overlap at x = -1, -0.5, 0, 0.5, 1.
    for (int k = 0; k <= 20; ++k) {
        // Multiples of 0.5 are exact in a float, so at x = -1 and 1 the distance equals the summed
        // radii exactly, and touching counts as overlap. The first contact is at k = 8, the last
        // at k = 12, and the exit comes at k = 13.
        fish.set_position({-5.0f + 0.5f * static_cast<float>(k), 0.0f, 0.0f});
        step();
    }
    const std::vector<std::string> expected{"enter prey", "stay prey", "stay prey",
                                            "stay prey",  "stay prey", "exit prey"};
    EXPECT_EQ(fish_log.calls, expected);
    EXPECT_EQ(prey_log.enters, 1);
    EXPECT_EQ(prey_log.stays, 4);
    EXPECT_EQ(prey_log.exits, 1);
    EXPECT_EQ(prey_log.calls.front(), "enter fish");
    EXPECT_EQ(world.contact_count(), 0u);
}

TEST_F(TriggerContacts, OnlyPairsWithATriggerOnDifferentObjectsCount) {
    Object& a = make("a", {0.0f, 0.0f, 0.0f});
    sphere(a, 1.0f, true);
    sphere(a, 1.0f, false);  // same object: never a pair
    auto& log_a = a.add<ContactLog>();
    Object& b = make("b", {0.5f, 0.0f, 0.0f});
    sphere(b, 1.0f, false);
    Object& c = make("c", {-0.5f, 0.0f, 0.0f});
    sphere(c, 1.0f, false);  // solid with solid b: no pair
    step();
    // a.trigger with b and with c; a.solid with b and c are solid pairs.
    EXPECT_EQ(world.contact_count(), 2u);
    // The log belongs to the object, so it would also show calls for the solid sphere; there are
    // none, because that one meets only solids.
    EXPECT_EQ(log_a.calls, (std::vector<std::string>{"enter b", "enter c"}));

    // Two triggers report their pair once, to each side once.
    Object& d = make("d", {0.0f, 0.0f, 0.0f});
    sphere(d, 0.2f, true);
    auto& log_d = d.add<ContactLog>();
    step();
    EXPECT_EQ(log_d.enters, 4);  // a's two colliders are two pairs, then b and c
    // Contacts are kept per pair of colliders, not of objects, so a hears of d once for its
    // trigger and once for its solid.
    EXPECT_EQ(std::count(log_a.calls.begin(), log_a.calls.end(), "enter d"), 2);
}

TEST_F(TriggerContacts, CallbacksFollowCreationOrderNotAddresses) {
    Object& target = make("target", {0.0f, 0.0f, 0.0f});
    sphere(target, 5.0f, true);
    auto& log = target.add<ContactLog>();
    // Freed blocks of a collider's size come back last-freed first, so the colliders below
    // get falling addresses: pointer order would be the reverse of creation order.
    std::vector<std::unique_ptr<BoxCollider>> spare;
    for (int i = 0; i < 6; ++i) {
        spare.push_back(std::make_unique<BoxCollider>());
    }
    spare.clear();
    std::vector<std::string> expected;
    for (int i = 0; i < 6; ++i) {
        const std::string name = "o" + std::to_string(i);
        // All six boxes lie within the target's radius of 5, so they enter on the same step and
        // only the order of the calls is in question.
        Object& o = make(name, {0.1f * static_cast<float>(i), 0.0f, 0.0f});
        box(o, Vec3(1.0f), false);
        expected.push_back("enter " + name);
    }
    step();
    EXPECT_EQ(log.calls, expected);
}

// One way to take a collider out of play and bring it back. Lambdas without captures convert to
// the function pointer, so each case is plain data.
struct SwitchOff {
    const char* name;
    void (*apply)(Object&, Collider&, bool on);
};

class ContactSwitchedOff : public PhysicsFixture,
                           public ::testing::WithParamInterface<SwitchOff> {};

TEST_P(ContactSwitchedOff, EndsWithoutExitAndEntersAgainWhenBack) {
    Object& a = make("a", {0.0f, 0.0f, 0.0f});
    sphere(a, 1.0f, true);
    auto& log = a.add<ContactLog>();
    Object& b = make("b", {1.0f, 0.0f, 0.0f});
    auto& cb = sphere(b, 1.0f, false);
    step(2);
    // An assertion, because the later checks take these two entries as their starting point.
    ASSERT_EQ(log.calls, (std::vector<std::string>{"enter b", "stay b"}));

    GetParam().apply(b, cb, false);
    step(3);
    EXPECT_EQ(log.calls.size(), 2u) << "no stay or exit while switched off";
    EXPECT_EQ(world.contact_count(), 0u);

    GetParam().apply(b, cb, true);
    step();
    // The contact was forgotten while switched off, so coming back is a new enter, not a stay.
    EXPECT_EQ(log.calls.back(), "enter b");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ContactSwitchedOff,
    ::testing::Values(
        SwitchOff{"collider_disabled", [](Object&, Collider& c, bool on) { c.set_enabled(on); }},
        SwitchOff{"object_inactive", [](Object& o, Collider&, bool on) { o.set_active(on); }}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(TriggerContacts, DisabledDuringAnotherCallbackGetsNoFurtherCalls) {
    Object& a = make("a", {0.0f, 0.0f, 0.0f});
    sphere(a, 1.0f, true);
    auto& log_a = a.add<ContactLog>();
    Object& b = make("b", {0.5f, 0.0f, 0.0f});
    auto& cb = sphere(b, 1.0f, false);
    auto& log_b = b.add<ContactLog>();
    // The pair calls a's side first, as a was created first. Switching b's collider off there must
    // cancel b's half of the same pair.
    log_a.on_enter = [&](Collider&) { cb.set_enabled(false); };
    // The second step shows that the cancelled pair was not kept: a gets neither stay nor exit.
    step(2);
    EXPECT_EQ(log_a.calls, (std::vector<std::string>{"enter b"}));
    EXPECT_TRUE(log_b.calls.empty()) << "b's collider was off before b's turn came";
    EXPECT_EQ(world.contact_count(), 0u);
}

TEST_F(TriggerContacts, DestroyedMidContactDropsThePairWithoutExit) {
    Object& shark = make("shark", {0.0f, 0.0f, 0.0f});
    sphere(shark, 1.0f, true);
    auto& log = shark.add<ContactLog>();
    Object& prey1 = make("prey1", {0.5f, 0.0f, 0.0f});
    capsule(prey1, 0.5f, 2.0f, false);
    auto& prey_log = prey1.add<ContactLog>();
    Object& prey2 = make("prey2", {-0.5f, 0.0f, 0.0f});
    capsule(prey2, 0.5f, 2.0f, false);
    // Eaten on the second step, from inside its own callback.
    prey_log.on_stay = [&](Collider&) { engine.destroy(prey1); };
    step(3);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"enter prey1", "enter prey2", "stay prey1",
                                                   "stay prey2", "stay prey2"}));
    EXPECT_EQ(world.contact_count(), 1u);
    // The freed prey's address may come back for a new collider: it must enter, not stay.
    Object& prey3 = make("prey3", {0.5f, 0.0f, 0.0f});
    capsule(prey3, 0.5f, 2.0f, false);
    step();
    // The last entry is prey3's because the pair with the older prey2 is reported before it in the
    // same step.
    EXPECT_EQ(log.calls.back(), "enter prey3");
}

TEST_F(TriggerContacts, ImmediateSceneLoadInsideACallbackFreesSafely) {
    // Regression: a scene load from a contact frees every object while contacts are handled.
    engine.scenes().add("next", [](Engine& e) { e.create_object("fresh"); });
    Object& a = make("a", {0.0f, 0.0f, 0.0f});
    sphere(a, 1.0f, true);
    auto& log = a.add<ContactLog>();
    // All five are triggers in nearly the same place, which gives 10 pairs. The load happens in
    // the first enter, so the others are still pending when their objects go.
    for (int i = 0; i < 4; ++i) {
        Object& o = make("o" + std::to_string(i), {0.1f, 0.0f, 0.0f});
        sphere(o, 1.0f, true);
        o.add<ContactLog>();
    }
    log.on_enter = [&](Collider&) { engine.load_scene_now("next"); };
    step(2);
    // From here on only the world and the engine are used: a and log refer to objects freed by the
    // load.
    EXPECT_EQ(world.contact_count(), 0u);
    EXPECT_NE(engine.find("fresh"), nullptr);
}

TEST_F(TriggerContacts, SpawnedInsideACallbackJoinsOnTheNextStep) {
    Object& a = make("a", {0.0f, 0.0f, 0.0f});
    sphere(a, 1.0f, true);
    auto& log = a.add<ContactLog>();
    Object& b = make("b", {0.5f, 0.0f, 0.0f});
    sphere(b, 1.0f, false);
    int spawned = 0;
    log.on_enter = [&](Collider& other) {
        // Without this check every spawned sphere would spawn 50 more when it enters in turn.
        if (other.object().name() == "b") {
            for (int i = 0; i < 50; ++i) {  // enough to grow every list mid-dispatch
                Object& o = make("s" + std::to_string(spawned++), {0.2f, 0.0f, 0.0f});
                sphere(o, 0.5f, true);
                o.add<ContactLog>();
            }
        }
    };
    step();
    EXPECT_EQ(log.enters, 1);
    step();
    // The 50 new spheres overlap a but were made after the first step had found its pairs, so
    // their enters come one step later: 1 + 50.
    EXPECT_EQ(log.enters, 51);
}

// ---- broad phase ------------------------------------------------------------------------

TEST_F(TriggerContacts, FiveThousandSpreadOutFormOnlyTheRealPairs) {
    // A 100 × 50 lattice, 10 apart: no pairs at all.
    for (int i = 0; i < 5000; ++i) {
        Object& o = make(
            "l", {10.0f * static_cast<float>(i % 100), 0.0f, 10.0f * static_cast<float>(i / 100)});
        sphere(o, 1.0f, true);
    }
    step();
    EXPECT_EQ(world.contact_count(), 0u);
    // Testing every pair would take 5000 × 4999 / 2, about 12.5 million tests, so this bound fails
    // unless distant pairs are ruled out beforehand.
    EXPECT_LT(world.last_step_shape_tests(), 5000u);

    // A line of 5000 across many cells, each touching its two neighbours only.
    for (Object* o : engine.objects()) {
        engine.destroy(*o);
    }
    // The lattice is destroyed and a step is run before the line is built, so the counts below
    // belong to the line alone.
    step();
    for (int i = 0; i < 5000; ++i) {
        // Neighbours are 1.5 apart, less than the two radii together, and the next ones along are
        // 3 apart. That gives one pair for each gap, 4999 in all.
        Object& o = make("line", {1.5f * static_cast<float>(i), 0.0f, 0.0f});
        sphere(o, 1.0f, true);
    }
    step();
    EXPECT_EQ(world.contact_count(), 4999u);
    EXPECT_LT(world.last_step_shape_tests(), 5000u * 8u);
}

TEST_F(TriggerContacts, BroadPhaseFindsExactlyWhatEveryPairTestFinds) {
    // Mixed shapes, sizes from tiny to several cells, a few huge ones, triggers and solids.
    Random rng(7);
    std::vector<Collider*> all;
    for (int i = 0; i < 600; ++i) {
        Object& o = make("m", {rng.range_float(-40.0f, 40.0f), rng.range_float(-10.0f, 10.0f),
                               rng.range_float(-40.0f, 40.0f)});
        // The axis has a y of at least 0.1, so its length cannot be zero and normalize() is well
        // defined.
        o.set_rotation(glm::angleAxis(
            rng.range_float(0.0f, 6.28f),
            glm::normalize(Vec3(rng.range_float(-1.0f, 1.0f), rng.range_float(0.1f, 1.0f),
                                rng.range_float(-1.0f, 1.0f)))));
        const bool trigger = rng.range_int(0, 3) == 0;
        // Every 97th shape, seven in all, is wider than the whole 80-unit spread and so covers
        // many cells. Because 97 leaves 1 when divided by 3, these fall on all three shapes in
        // turn.
        const float s = i % 97 == 0 ? 120.0f : rng.range_float(0.2f, 12.0f);
        switch (i % 3) {
            case 0:
                all.push_back(&sphere(o, s * 0.5f, trigger));
                break;
            case 1:
                // The height of 1.5 s exceeds the diameter of 0.6 s, so a straight part remains
                // between the caps.
                all.push_back(&capsule(o, s * 0.3f, s * 1.5f, trigger));
                break;
            default:
                all.push_back(&box(o, {s, s * 0.5f, s * 0.25f}, trigger));
                break;
        }
    }
    step();
    // Counts the same pairs the slow way, about 180,000 tests. Each pair is taken once because j
    // starts after i, and every collider has its own object, so only the trigger rule needs
    // repeating. Nothing has moved since the step, so both counts see the same poses.
    std::size_t expected = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            if ((all[i]->is_trigger || all[j]->is_trigger) && colliders_overlap(*all[i], *all[j])) {
                ++expected;
            }
        }
    }
    // Guards against an empty comparison: a scene with hardly any contacts would let a faulty
    // broad phase agree by chance.
    ASSERT_GT(expected, 100u);
    EXPECT_EQ(world.contact_count(), expected);
}

// ---- queries ----------------------------------------------------------------------------

using PhysicsQueries = PhysicsFixture;

TEST_F(PhysicsQueries, OverlapSphereFindsShapesWithinRadiusInCreationOrder) {
    Object& wall = make("wall", {5.0f, 0.0f, 0.0f});
    wall.set_rotation(glm::angleAxis(glm::radians(45.0f), Vec3(0.0f, 1.0f, 0.0f)));
    auto& wall_box = box(wall, {2.0f, 2.0f, 2.0f}, false);  // nearest corner at 5 - √2
    Object& near_fish = make("near", {0.0f, 0.0f, 3.0f});
    auto& near_sphere = sphere(near_fish, 0.5f, true);  // surface at 2.5
    Object& far_fish = make("far", {0.0f, 0.0f, 4.0f});
    sphere(far_fish, 0.5f, false);  // surface at 3.5
    // Its surface is only 0.5 from the origin, so both queries would find it if it were enabled.
    Object& off = make("off", {0.0f, 1.0f, 0.0f});
    sphere(off, 0.5f, false).set_enabled(false);
    step();
    // The wall's corner is about 3.59 away and the far sphere 3.5, so a radius of 3 reaches just
    // the near one; 3.7 takes in all three. Triggers and solids are both returned.
    EXPECT_EQ(world.overlap_sphere({0.0f, 0.0f, 0.0f}, 3.0f),
              (std::vector<Collider*>{&near_sphere}));
    // The wall comes first although it is the farthest: results follow creation, not distance.
    EXPECT_EQ(world.overlap_sphere({0.0f, 0.0f, 0.0f}, 3.7f),
              (std::vector<Collider*>{&wall_box, &near_sphere, far_fish.get<Collider>()}));

    // Made after the step, and one destroyed and freed: seen and forgotten at once.
    Object& late = make("late", {0.0f, 0.0f, -1.0f});
    auto& late_sphere = sphere(late, 0.5f, false);
    engine.destroy(near_fish);
    step();
    EXPECT_EQ(world.overlap_sphere({0.0f, 0.0f, 0.0f}, 3.0f),
              (std::vector<Collider*>{&late_sphere}));
    // A negative radius finds nothing and is not treated as its absolute value.
    EXPECT_TRUE(world.overlap_sphere({0.0f, 0.0f, 0.0f}, -1.0f).empty());
}

// Runs without a single step(), so ground_height() has to see terrains as they stand, including
// the hill being switched off halfway through.
TEST_F(PhysicsQueries, GroundHeightIsTheHighestTerrainCovering) {
    Object& low = make("low", {-100.0f, -20.0f, -100.0f});
    terrain(low, [](float, float) { return 0.0f; }).size = {200.0f, 50.0f, 200.0f};
    Object& hill = make("hill", {0.0f, 0.0f, 0.0f});
    terrain(hill, [](float x, float) { return x * 0.5f; }).size = {10.0f, 50.0f, 10.0f};
    float h = 0.0f;
    ASSERT_TRUE(world.ground_height(-50.0f, 0.0f, h));
    EXPECT_FLOAT_EQ(h, -20.0f);
    // Both terrains cover this point: the hill gives 4 × 0.5 = 2 and the low ground -20, so the
    // higher one wins.
    ASSERT_TRUE(world.ground_height(4.0f, 5.0f, h));
    EXPECT_FLOAT_EQ(h, 2.0f);
    // No terrain reaches x = 500, and the result is reported as false instead of some default
    // height.
    EXPECT_FALSE(world.ground_height(500.0f, 0.0f, h));
    hill.set_active(false);
    ASSERT_TRUE(world.ground_height(4.0f, 5.0f, h));
    EXPECT_FLOAT_EQ(h, -20.0f);
}

}  // namespace
}  // namespace fintide::test
