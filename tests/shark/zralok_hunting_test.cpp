#include <set>

#include <gtest/gtest.h>

#include "content/blood_cloud.h"
#include "platform/gui/widgets.h"
#include "platform/physics/collider.h"
#include "platform/prefs/prefs.h"
#include "platform/render/blood_overlay.h"
#include "platform/render/mesh_renderer.h"
#include "platform/spline/spline.h"
#include "platform/spline/spline_follower.h"
#include "shark/jidlo.h"
#include "shark/zralok.h"
#include "support/game_fixture.h"

namespace fintide::test {
namespace {

// The first-run values the main menu stores before any map is played.
const StoredInts kFirstRun{
    {"ad", 0}, {"showToast", 0}, {"remindValue", 0}, {"level", 1}, {"single", 1}};

std::string task_text(GameFixture& game) {
    return game.object("task").get<Label>()->text();
}

// A hunt a few frames into "Hra", before any swimmer comes near the shark.
class Hunt : public testing::Test {
protected:
    explicit Hunt(StoredInts stored = {}) : game(std::move(stored)) {
        game.load("Hra");
        game.step(5);
    }
    zralok& shark() { return game.shark(); }
    void attack() { game.tap("space"); }
    // Waits out the eating cooldown and any running attack.
    void wait_cooldown() {
        ASSERT_TRUE(
            game.step_until([&] { return !shark().jidloCooldown && !shark().attackk; }, 400));
    }
    // One kill with a squid: life 0 goes below 0 at its first bite.
    void kill_squid() {
        wait_cooldown();
        Object& squid = game.spawn_prey("squid");
        attack();
        game.bite(squid);
        ASSERT_TRUE(squid.get<jidlo>()->done);
    }

    GameFixture game;
};

TEST_F(Hunt, FinWhaleWithLifeHundredIsEatenOnTheFifthBite) {
    Object& whale = game.spawn_prey("fin_whale");
    jidlo& food = *whale.get<jidlo>();
    ASSERT_EQ(food.zivoty, 100);
    attack();
    game.clear_trace();

    const int expected[] = {75, 50, 25, 0, -25};
    for (int i = 0; i < 5; ++i) {
        const int blood_before = game.count("spawn", "template", "blood");
        game.bite(whale);
        EXPECT_EQ(food.zivoty, expected[i]) << "bite " << i + 1;
        EXPECT_EQ(game.count("sound", "object", "fin_whale"), i == 4 ? 6 : i + 1);
        if (i == 0) {
            EXPECT_EQ(game.count("spawn", "template", "blood"), blood_before)
                << "blood before life is down to 50";
        }
        EXPECT_EQ(food.done, i == 4);
    }
    // Bites at 50 and below leave blood beside the prey: some of the eight draws come up.
    const auto clouds = game.events("spawn", "template", "blood");
    EXPECT_GE(clouds.size(), 1u);
    EXPECT_LE(clouds.size(), 8u);

    zralok& z = shark();
    EXPECT_EQ(z.currentCounter, 4);
    EXPECT_FLOAT_EQ(z.hlad, 110.0f);
    EXPECT_EQ(task_text(game), "KILL 4 PEOPLE");
    EXPECT_TRUE(z.jidloCooldown);
}

TEST_F(Hunt, BloodCloudsAppearBesideTheBittenPrey) {
    Object& whale = game.spawn_prey("fin_whale");
    whale.get<jidlo>()->zivoty = 50;  // every bite may bleed now
    attack();
    int clouds = 0;
    for (int bite = 0; bite < 2; ++bite) {
        game.clear_trace();
        game.put_at_mouth(whale);
        const Vec3 at = whale.position();
        game.step();
        game.move_away(whale);
        game.step();
        for (const auto& cloud : game.events("spawn", "template", "blood")) {
            const Vec3 p{cloud["position"][0].get<float>(), cloud["position"][1].get<float>(),
                         cloud["position"][2].get<float>()};
            const Vec3 d = p - at;
            EXPECT_NEAR(d.y, 0.0f, 1e-3f);
            EXPECT_TRUE((std::abs(d.x - 2.0f) < 1e-3f && std::abs(d.z - 2.0f) < 1e-3f) ||
                        (std::abs(d.x - 1.0f) < 1e-3f && std::abs(d.z - 1.0f) < 1e-3f))
                << cloud.dump();
            ++clouds;
        }
    }
    EXPECT_GT(clouds, 0);
}

// The cloud stays where it was spawned, but its look starts small at the teeth and is carried
// there as it swells and fades.
TEST_F(Hunt, ABloodCloudSpreadsFromTheBite) {
    Object& whale = game.spawn_prey("fin_whale");
    whale.get<jidlo>()->zivoty = 50;
    attack();
    std::vector<Object*> clouds;
    for (int bite = 0; bite < 8 && clouds.empty(); ++bite) {
        game.put_at_mouth(whale);
        game.step();
        for (Object* o : game.engine().objects()) {
            if (o->get<BloodCloud>()) {
                clouds.push_back(o);
            }
        }
        game.move_away(whale);
        game.step();
        attack();
    }
    ASSERT_FALSE(clouds.empty()) << "eight bites and no cloud";
    const Vec3 bite = game.mouth();
    struct Look {
        Vec3 at;
        float scale, alpha;
    };
    const auto look = [](Object& cloud) {
        Object& puffs = *cloud.get<BloodCloud>()->puffs;
        return Look{puffs.position(), puffs.lossy_scale().x,
                    puffs.get<MeshRenderer>()->material.color.a};
    };
    std::vector<Look> young;
    for (Object* cloud : clouds) {
        young.push_back(look(*cloud));
        EXPECT_LT(glm::distance(young.back().at, bite), 0.3f);
        EXPECT_GT(glm::distance(cloud->position(), bite), 1.0f);
    }
    game.run_for(3.8);
    for (std::size_t i = 0; i < clouds.size(); ++i) {
        const Look old = look(*clouds[i]);
        EXPECT_LT(glm::distance(old.at, clouds[i]->position()), 0.1f);
        EXPECT_GT(old.scale, 3.0f * young[i].scale);
        EXPECT_LT(old.alpha, 0.2f * young[i].alpha);
    }
}

TEST_F(Hunt, OneContactBitesOnceAndANonLungingSharkDoesNotBite) {
    Object& whale = game.spawn_prey("fin_whale");
    jidlo& food = *whale.get<jidlo>();

    game.put_at_mouth(whale);  // not lunging
    game.step(3);
    EXPECT_EQ(food.zivoty, 100);
    game.move_away(whale);
    game.step();

    attack();
    game.put_at_mouth(whale);
    game.step(20);  // inside for 0.4 s of the lunge
    EXPECT_EQ(food.zivoty, 75);
    game.move_away(whale);
    game.step();
    game.bite(whale);
    EXPECT_EQ(food.zivoty, 50);
}

TEST_F(Hunt, AnEatenPreyIsHiddenAtOnceAndRemovedAfterTwoSecondsItsRemainsAfterFive) {
    Object& squid = game.spawn_prey("squid");
    const ObjectRef squid_ref = squid.ref();
    attack();
    game.put_at_mouth(squid);
    const Vec3 at = squid.position();
    game.clear_trace();
    game.step();
    const double eaten = game.engine().game_time();

    EXPECT_TRUE(squid.get<jidlo>()->done);
    EXPECT_FALSE(squid.get<CapsuleCollider>()->enabled());
    EXPECT_FALSE(squid.get_in_children<SkinnedMeshRenderer>()->visible);
    const auto remains = game.events("spawn", "template", "remains_small");
    ASSERT_EQ(remains.size(), 1u);
    EXPECT_NEAR(remains[0]["position"][0].get<float>(), at.x, 1e-3f);
    EXPECT_NEAR(remains[0]["position"][2].get<float>(), at.z, 1e-3f);

    ASSERT_TRUE(
        game.step_until([&] { return game.count("destroy", "template", "squid") > 0; }, 300));
    EXPECT_NEAR(game.engine().game_time() - eaten, 2.0, 1.5 * GameFixture::kDt);
    game.step();
    EXPECT_FALSE(squid_ref);
    EXPECT_EQ(game.count("destroy", "template", "remains_small"), 0);
    ASSERT_TRUE(game.step_until(
        [&] { return game.count("destroy", "template", "remains_small") > 0; }, 300));
    EXPECT_NEAR(game.engine().game_time() - eaten, 5.0, 1.5 * GameFixture::kDt);
}

TEST_F(Hunt, TwoKillsWithinThreeSecondsCountOnceTheSecondAtTheFirstBiteAfterTheCooldown) {
    Object& first = game.spawn_prey("squid");
    Object& second = game.spawn_prey("squid");
    jidlo& second_food = *second.get<jidlo>();
    attack();
    game.bite(first);
    EXPECT_EQ(shark().currentCounter, 4);

    game.bite(second);  // within the cooldown: life below 0, but no kill
    EXPECT_EQ(second_food.zivoty, -25);
    EXPECT_FALSE(second_food.done);
    EXPECT_EQ(shark().currentCounter, 4);
    EXPECT_FLOAT_EQ(shark().hlad, 110.0f);

    game.run_for(2.5);  // still cooling down
    attack();
    game.bite(second);
    EXPECT_FALSE(second_food.done);
    EXPECT_EQ(second_food.zivoty, -25);

    wait_cooldown();
    attack();
    game.bite(second);
    EXPECT_TRUE(second_food.done);
    EXPECT_EQ(second_food.zivoty, -25);  // a prey below 0 takes no further bites
    EXPECT_EQ(shark().currentCounter, 3);
    EXPECT_EQ(task_text(game), "KILL 3 PEOPLE");
}

TEST_F(Hunt, FinishingATaskStoresTheLevelAndSetsTheNextTaskOnFreshPrey) {
    std::vector<ObjectRef> old_prey;
    for (Object* o : game.object("prey").children()) {
        old_prey.push_back(o->ref());
    }
    ASSERT_EQ(old_prey.size(), 8u);
    for (int kill = 0; kill < 4; ++kill) {
        kill_squid();
    }
    EXPECT_EQ(task_text(game), "KILL 1 HUMAN");
    game.clear_trace();
    kill_squid();

    zralok& z = shark();
    EXPECT_EQ(z.level, 1);
    EXPECT_EQ(game.pref_writes("level"), std::vector<int>{1});
    EXPECT_EQ(game.object("level").get<Label>()->text(), "LEVEL: 1");
    // The old task's swimmers go, eaten or not.
    int destroyed_swimmers = 0;
    for (const auto& line : game.events("destroy")) {
        const std::string t = line["template"];
        destroyed_swimmers += t == "swimmer" || t == "swimmer_b" || t == "diver";
    }
    EXPECT_EQ(destroyed_swimmers, 8);
    game.step();
    for (const ObjectRef& o : old_prey) {
        EXPECT_FALSE(o);
    }

    // The new task: its prey under the prey parent, each on a path of its own.
    const auto& fresh = game.object("prey").children();
    const int expected = z.vylosovanyRyba == 5 ? 8 : 2 * z.currentCounter;
    EXPECT_EQ(int(fresh.size()), expected);
    std::set<const Spline*> paths;
    for (Object* p : fresh) {
        paths.insert(p->get<SplineFollower>()->spline());
    }
    EXPECT_EQ(int(paths.size()), expected);
    EXPECT_FALSE(paths.contains(nullptr));
    EXPECT_EQ(task_text(game).rfind("KILL " + std::to_string(z.currentCounter), 0), 0u)
        << task_text(game);
    // From an empty store "remindValue" is 5: no rating page at level 1.
    EXPECT_EQ(game.count("open_url"), 0);
}

TEST_F(Hunt, EveryTaskAfterTheFirstIsDrawnAndItsLabelFollowsTheKills) {
    // Tasks after the first: the people task or 1 to 4 animals of one kind, twice as many
    // swimming as must be eaten.
    game.run_for(2.0);  // past "zacatek"
    std::set<int> kinds;
    for (int task = 0; task < 40; ++task) {
        shark().currentCounter = 1;
        kill_squid();
        const zralok& z = shark();
        kinds.insert(z.vylosovanyRyba);
        game.step();
        const auto& prey = game.object("prey").children();
        if (z.vylosovanyRyba == 5) {
            EXPECT_EQ(z.currentCounter, 5);
            EXPECT_EQ(prey.size(), 8u);
        } else {
            EXPECT_GE(z.currentCounter, 1);
            EXPECT_LE(z.currentCounter, 4);
            EXPECT_EQ(int(prey.size()), 2 * z.currentCounter);
            for (Object* p : prey) {
                EXPECT_EQ(p->template_name(), z.ryby[std::size_t(z.vylosovanyRyba)].name);
            }
        }
    }
    EXPECT_GE(kinds.size(), 4u);  // forty draws cover the kinds
}

// The last kill of a task is usually one of its own prey: the level-up destroys it and
// spawns the next task from inside the contact callback that ate it.
TEST_F(Hunt, EatingTheTasksOwnPreyAsTheLastKillLevelsUpAndPlayGoesOn) {
    shark().currentCounter = 1;
    Object& swimmer = *game.object("prey").children().front();
    const ObjectRef eaten = swimmer.ref();
    swimmer.get<jidlo>()->zivoty = 0;
    attack();
    game.put_at_mouth(swimmer);
    game.step();
    EXPECT_EQ(shark().level, 1);
    EXPECT_FALSE(eaten);  // destroyed with its task at once, freed at the end of the frame
    EXPECT_EQ(game.count("spawn", "template", "remains_small"), 1);
    game.run_for(10.0);
    EXPECT_FALSE(game.object("prey").children().empty());
    for (Object* p : game.object("prey").children()) {
        EXPECT_FALSE(p->is_destroyed());
        EXPECT_NE(p->get<SplineFollower>()->spline(), nullptr);
    }
    EXPECT_EQ(game.count("destroy", "template", "remains_small"), 1);
}

struct RatingCase {
    int show_toast;
    int remind_value;
    int stored_level;
    bool opens;
};

void PrintTo(const RatingCase& c, std::ostream* out) {
    *out << "showToast " << c.show_toast << ", remindValue " << c.remind_value << ", level "
         << c.stored_level;
}

class HuntRating : public Hunt, public testing::WithParamInterface<RatingCase> {
protected:
    HuntRating()
        : Hunt({{"showToast", GetParam().show_toast},
                {"remindValue", GetParam().remind_value},
                {"level", GetParam().stored_level}}) {}
};

TEST_P(HuntRating, ALevelUpOpensTheRatingPageOnlyBelowTheNewLevel) {
    shark().currentCounter = 1;
    kill_squid();
    EXPECT_EQ(shark().level, GetParam().stored_level + 1);
    const auto urls = game.events("open_url");
    ASSERT_EQ(urls.size(), GetParam().opens ? 1u : 0u);
    if (GetParam().opens) {
        EXPECT_EQ(urls[0]["url"], "market://details?id=org.fintide.game");
    }
}

INSTANTIATE_TEST_SUITE_P(Prompts, HuntRating,
                         testing::Values(RatingCase{0, 0, 1, true},   // after a first run
                                         RatingCase{0, 5, 0, false},  // the shark's fallback
                                         RatingCase{0, 5, 5, true}, RatingCase{0, 6, 5, false},
                                         RatingCase{1, 0, 1, false}));

class HuntAfterFirstRun : public Hunt {
protected:
    HuntAfterFirstRun() : Hunt(kFirstRun) {}
};

TEST_F(HuntAfterFirstRun, EveryLevelUpOpensTheRatingPage) {
    for (int level = 2; level <= 4; ++level) {
        shark().currentCounter = 1;
        kill_squid();
        EXPECT_EQ(game.prefs().get_int("level"), level);
        EXPECT_EQ(game.count("open_url"), level - 1);
    }
}

TEST_F(Hunt, LungingDuringTheCooldownGivesABloodHitOfTenASecond) {
    BloodOverlay& overlay = game.engine().service<BloodOverlay>();
    std::vector<double> hits;  // game times of the shark's own blood hits
    auto watch = [&](double seconds) {
        for (int i = 0; i < int(seconds / GameFixture::kDt + 0.5); ++i) {
            game.step();
            if (shark().lastDamageTime > 0.0 &&
                (hits.empty() || hits.back() != shark().lastDamageTime)) {
                hits.push_back(shark().lastDamageTime);
            }
        }
    };
    game.run_for(1.0);  // hits are a second apart, from game time 0
    Object& squid = game.spawn_prey("squid");
    attack();
    game.put_at_mouth(squid);
    watch(GameFixture::kDt);
    ASSERT_TRUE(squid.get<jidlo>()->done);
    const double killed = game.engine().game_time();
    // The kill's own lunge: one hit at once, 0.4 of blood and a floor of 0.125.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_FLOAT_EQ(overlay.minimum, 0.125f);
    EXPECT_NEAR(overlay.amount, 0.4f, 0.02f);

    watch(1.1);
    EXPECT_EQ(hits.size(), 1u);  // the attack is over
    // A jump lunges for 2 s, most of them within the cooldown: a hit at once, one a second on.
    ASSERT_TRUE(game.object("jump").get<Button>()->press());
    watch(1.5);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_GT(hits[1] - hits[0], 1.0);
    EXPECT_GT(hits[2] - hits[1], 1.0);
    EXPECT_LT(hits[2] - killed, 3.0);

    watch(1.0);
    EXPECT_EQ(hits.size(), 3u);  // the cooldown ended before the jump did
    wait_cooldown();
    attack();
    watch(1.0);
    EXPECT_EQ(hits.size(), 3u);
}

}  // namespace
}  // namespace fintide::test
