/*
 * Checks what a prey does to a shark touching it, and what becomes of the prey once eaten. The
 * damage tests hold a fin whale at the shark's mouth in "Hra" and read the hits from a DamageLog
 * on the shark. The other tests call vypni or vypniMP directly, without any bite, then follow what
 * is hidden, spawned and destroyed; the online ones use a bare room engine and vary who owns the
 * prey.
 */
#include "shark/jidlo.h"

#include <gtest/gtest.h>

#include "content/prey_templates.h"
#include "platform/network/network.h"
#include "platform/physics/collider.h"
#include "platform/render/blood_overlay.h"
#include "platform/render/mesh_renderer.h"
#include "shark/zralok.h"
#include "support/game_fixture.h"
#include "support/test_room.h"

namespace fintide::test {
namespace {

// A fin whale held at the shark's mouth for `seconds`, the shark lunging or not.
std::vector<DamageLog::Hit> hits_inside(GameFixture& game, bool lunging, double seconds) {
    game.load("Hra");
    game.run_for(1.2);  // prey hits are a second apart, from game time 0
    // Added before the whale arrives, so that the first hit is logged too.
    auto& log = game.shark().object().add<DamageLog>();
    Object& whale = game.spawn_prey("fin_whale");
    whale.get<jidlo>()->zivoty = 500;  // survives the bite of the lunge
    // Adding 0.5 rounds to the nearest frame: 3 seconds at 0.02 a frame are 150 frames, even if
    // the division comes out a hair under 150.
    for (int i = 0; i < int(seconds / GameFixture::kDt + 0.5); ++i) {
        // Set directly: a lunge that lasts as long as the test needs.
        game.shark().skokk = lunging;
        // Repeated every frame, so that the contact lasts however the two bodies move.
        game.put_at_mouth(whale);
        game.step();
    }
    return log.hits;
}

TEST(JidloHurtsTheShark, ALungingSharkInsideAPreyGetsDamageNinetyOnceASecond) {
    GameFixture game;
    const auto hits = hits_inside(game, true, 3.0);
    // The first hit comes at once and each further one more than a second after the last, so a
    // fourth would fall beyond the three seconds.
    ASSERT_EQ(hits.size(), 3u);
    for (std::size_t i = 0; i < hits.size(); ++i) {
        EXPECT_EQ(hits[i].amount, 90);
        if (i > 0) {
            EXPECT_GT(hits[i].time - hits[i - 1].time, 1.0);
            // Half a frame of slack past one frame: the next hit must come on the first frame
            // after the second is over, not a later one.
            EXPECT_LT(hits[i].time - hits[i - 1].time, 1.0 + 1.5 * GameFixture::kDt);
        }
    }
    // A hit of 90 adds no blood (the ratio goes negative) but raises the floor to 0.525.
    const BloodOverlay& overlay = game.engine().service<BloodOverlay>();
    EXPECT_FLOAT_EQ(overlay.minimum, 0.525f);
    EXPECT_FLOAT_EQ(overlay.amount, 0.525f);  // faded down to the floor, not above it
    // The hit of 90 shows in the log and the overlay, but is not taken from HP.
    EXPECT_FLOAT_EQ(game.shark().HP, 100.0f);
}

TEST(JidloHurtsTheShark, ASharkThatIsNotLungingGetsNone) {
    GameFixture game;
    EXPECT_TRUE(hits_inside(game, false, 3.0).empty());
    EXPECT_FLOAT_EQ(game.engine().service<BloodOverlay>().minimum, 0.0f);
}

TEST(JidloHurtsTheShark, OnlyTheSharkIsHurt) {
    GameFixture game;
    game.load("Hra");
    game.run_for(1.2);
    Object& whale = game.spawn_prey("fin_whale");
    Object& other = game.spawn_prey("orca");  // prey touching prey
    for (int i = 0; i < 100; ++i) {
        other.set_position(whale.position());
        game.step();
    }
    // Still 0, so neither prey has dealt a hit.
    EXPECT_DOUBLE_EQ(whale.get<jidlo>()->lastDamageTime, 0.0);
    EXPECT_DOUBLE_EQ(other.get<jidlo>()->lastDamageTime, 0.0);
}

class JidloEaten : public testing::Test {
protected:
    JidloEaten() {
        game.load("menu");
        prey = game.engine().spawn("dolphin");
        game.step();
    }
    GameFixture game;
    // Owned by the engine. It dangles once the eaten prey is removed, so after a long run a test
    // may read only the trace.
    Object* prey = nullptr;
};

TEST_F(JidloEaten, ASecondVypniDoesNothing) {
    jidlo& food = *prey->get<jidlo>();
    food.vypni();
    food.vypni();
    EXPECT_EQ(game.count("spawn", "template", "remains_small"), 1);
    // Long enough for both removals, the prey's after two seconds and the remains' after five.
    game.run_for(6.0);
    EXPECT_EQ(game.count("destroy", "template", "dolphin"), 1);
    EXPECT_EQ(game.count("destroy", "template", "remains_small"), 1);
}

TEST_F(JidloEaten, RestartBringsAnEatenPreyBackWithLifeFiveHundred) {
    jidlo& food = *prey->get<jidlo>();
    food.vypni();
    // Makes sure the prey really was switched off; otherwise the checks after the restart would
    // prove nothing.
    ASSERT_FALSE(prey->get<CapsuleCollider>()->enabled());
    prey->send_message("restart");
    EXPECT_TRUE(prey->get<CapsuleCollider>()->enabled());
    EXPECT_TRUE(prey->get_in_children<SkinnedMeshRenderer>()->visible);
    EXPECT_EQ(food.zivoty, 500);
}

// ---- online --------------------------------------------------------------------------

struct OnlineCase {
    bool in_room;
    int owner;  // of the prey; this device is actor 1
    bool removed;
};

void PrintTo(const OnlineCase& c, std::ostream* out) {
    *out << (c.in_room ? "in a room" : "offline") << ", owner " << c.owner;
}

class JidloOnline : public testing::TestWithParam<OnlineCase> {};

TEST_P(JidloOnline, TheEaterHidesThePreyAndOnlyItsOwnerRemovesIt) {
    RoomEngine room;
    // A bare room engine does not come with the prey templates, so they are registered before the
    // spawn.
    register_prey_templates(room.engine);
    room.room.joined = GetParam().in_room;
    Object& prey = *room.engine.spawn("orca", Vec3(3.0f, 1.0f, 2.0f));
    prey.add<NetworkView>().owner = PlayerRef{GetParam().owner};
    const ObjectRef ref = prey.ref();
    room.run_for(0.1);

    // Called here whoever owns the prey. The checks that follow run without a step in between, so
    // hiding it has to be immediate.
    prey.get<jidlo>()->vypniMP();
    EXPECT_FALSE(prey.get<CapsuleCollider>()->enabled());
    EXPECT_FALSE(prey.get_in_children<SkinnedMeshRenderer>()->visible);
    // The remains go out through the room, owned by the eater.
    Object* remains = room.engine.find("remains_large");
    ASSERT_NE(remains, nullptr);
    EXPECT_EQ(remains->position(), Vec3(3.0f, 1.0f, 2.0f));
    ASSERT_NE(remains->get<NetworkView>(), nullptr);
    EXPECT_TRUE(remains->get<NetworkView>()->is_mine());

    // With the 0.2 below this brackets the two seconds: still there at 1.9, decided by 2.1. From
    // then on only ref may be used, as prey may be gone.
    room.run_for(1.9);
    EXPECT_TRUE(ref);
    room.run_for(0.2);
    EXPECT_EQ(bool(ref), !GetParam().removed);
    // The count of 1 is the prey's alone, as the test ends before the remains are removed.
    EXPECT_EQ(room.room.destroys, GetParam().removed ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Owners, JidloOnline,
                         testing::Values(OnlineCase{false, 0, true}, OnlineCase{true, 1, true},
                                         OnlineCase{true, 2, false}));

}  // namespace
}  // namespace fintide::test
