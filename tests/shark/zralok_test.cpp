#include "shark/zralok.h"

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "content/prey_templates.h"
#include "platform/ads/ads.h"
#include "platform/gui/widgets.h"
#include "platform/input/input.h"
#include "platform/input/virtual_joystick.h"
#include "platform/physics/character_mover.h"
#include "platform/prefs/prefs.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/quality.h"
#include "platform/render/terrain.h"
#include "platform/spline/spline.h"
#include "platform/spline/spline_follower.h"
#include "support/game_fixture.h"

namespace fintide::test {
namespace {

// The lookup throws when the scene has no object of that name, so a misspelt name ends the test
// with that name in the message.
const Label& label(GameFixture& game, const std::string& name) {
    return *game.object(name).get<Label>();
}

float bar(GameFixture& game) {
    return game.object("hunger bar").get<ProgressBar>()->value;
}

float shark_animation_speed(GameFixture& game) {
    return game.shark().object().get_in_children<Animation>()->speed;
}

// A lunge changes the speed stored on the joystick's Y axis, not a field of the shark, so the
// lunge tests read it here.
float forward_speed(GameFixture& game) {
    return game.object("joystick").get<VirtualJoystick>()->axisY.speed;
}

// Panels are looked up while hidden too, so false here means the object was found but it, or a
// parent of it, is switched off.
bool active(GameFixture& game, const std::string& name) {
    return game.object(name).active_in_hierarchy();
}

bool is_swimmer(const std::string& template_name) {
    return std::any_of(kSwimmerPrey.begin(), kSwimmerPrey.end(),
                       [&](const PreyKind& k) { return template_name == k.name; });
}

// With nothing stored, set-up must write showToast and remindValue exactly once each and fall back
// to level 0. Kind 5 in vylosovanyRyba is the people task, and its counter also starts at 5, so
// the two equal numbers below mean different things.
TEST(ZralokSetUp, FromAnEmptyStoreSetsThePeopleTaskAtLevelZero) {
    GameFixture game;
    game.load("Hra");
    game.step();

    zralok& z = game.shark();
    EXPECT_EQ(label(game, "task").text(), "KILL 5 PEOPLE");
    EXPECT_EQ(label(game, "level").text(), "LEVEL: 0");
    EXPECT_EQ(label(game, "life").text(), "LIFE: 100");
    EXPECT_EQ(z.level, 0);
    EXPECT_EQ(z.currentCounter, 5);
    EXPECT_EQ(z.vylosovanyRyba, 5);
    EXPECT_EQ(game.pref_writes("showToast"), std::vector<int>{0});
    EXPECT_EQ(game.pref_writes("remindValue"), std::vector<int>{5});
    EXPECT_FLOAT_EQ(z.hlad, 100.0f);
    EXPECT_FLOAT_EQ(shark_animation_speed(game), 3.0f);

    // Eight swimmers under the prey parent, each on a people path of its own.
    const auto& swimmers = game.object("prey").children();
    ASSERT_EQ(swimmers.size(), 8u);
    // A set of path addresses drops repeats, so a size of 8 for eight swimmers proves that no two
    // of them share a path.
    std::set<const Spline*> paths;
    for (Object* s : swimmers) {
        EXPECT_TRUE(is_swimmer(s->template_name())) << s->template_name();
        const Spline* path = s->get<SplineFollower>()->spline();
        ASSERT_NE(path, nullptr);
        // rfind with start position 0 can only match at the beginning, which makes this a prefix
        // test: a numbered path name still passes.
        EXPECT_EQ(path->object().name().rfind("people path", 0), 0u) << path->object().name();
        paths.insert(path);
    }
    EXPECT_EQ(paths.size(), 8u);
    // The trace must hold eight spawns as well as the parent eight children, so a ninth swimmer
    // spawned elsewhere would fail here.
    EXPECT_EQ(game.count("spawn"), 8);
}

// The stored remindValue of 0 differs from the 5 that a first run writes, and no write may replace
// it once showToast exists. The fixture stores these values before it starts tracing, so the empty
// write lists speak only of the game's own writes.
TEST(ZralokSetUp, ShowToastAlreadyStoredKeepsRemindValue) {
    GameFixture game(StoredInts{{"showToast", 0}, {"remindValue", 0}, {"level", 4}});
    game.load("Hra");
    game.step();
    EXPECT_TRUE(game.pref_writes("showToast").empty());
    EXPECT_TRUE(game.pref_writes("remindValue").empty());
    EXPECT_EQ(game.shark().level, 4);
    EXPECT_EQ(label(game, "level").text(), "LEVEL: 4");
}

// The whole starving run, frame by frame as a player without food lives it.
TEST(ZralokHunger, WithoutFoodTheBarFallsEveryTwoSecondsAndTheSharkStarves) {
    // The empty store gives level 0 and a full hunger value of 100, so at one point a step the
    // shark should starve on the hundredth step.
    GameFixture game;
    game.load("Hra");
    game.step();
    zralok& z = game.shark();

    std::vector<double> steps;  // game times of hunger steps
    float last = z.hlad;
    // The condition is also used as a probe that notes each change of hunger. The frame limit
    // makes a shark that never starves fail at the assertion below instead of looping without end.
    const bool starved = game.step_until(
        [&] {
            if (z.hlad != last) {
                steps.push_back(game.engine().game_time());
                EXPECT_FLOAT_EQ(z.hlad, last - 1.0f);
                // The bar shows the value before the step.
                EXPECT_FLOAT_EQ(bar(game), last / 100.0f);
                last = z.hlad;
            }
            return z.dead;
        },
        11000);
    ASSERT_TRUE(starved);
    ASSERT_EQ(steps.size(), 100u);
    EXPECT_GT(steps.front(), 2.0);
    for (std::size_t i = 1; i < steps.size(); ++i) {
        // A step needs strictly more than 2 seconds since the one before, and frames are discrete,
        // so each gap overshoots slightly. The upper bound allows one frame of overshoot plus half
        // a frame for rounding.
        EXPECT_GT(steps[i] - steps[i - 1], 2.0);
        EXPECT_LT(steps[i] - steps[i - 1], 2.0 + 1.5 * GameFixture::kDt);
    }
    EXPECT_GT(steps.back(), 200.0);
    // A hundred gaps of just over 2 seconds add up to slightly more than 200, and the margin of 5
    // seconds takes in the summed overshoot.
    EXPECT_LT(steps.back(), 205.0);

    EXPECT_FLOAT_EQ(z.hlad, 0.0f);
    EXPECT_FLOAT_EQ(game.engine().time_scale(), 0.0f);
    // Exactly one freeze in the trace shows that the starving branch ran once and was not repeated
    // on later frames.
    EXPECT_EQ(game.count("time_scale", "value", 0.0), 1);
    EXPECT_TRUE(active(game, "game over panel"));
    EXPECT_FALSE(active(game, "hud"));
    EXPECT_FALSE(active(game, "pause button"));
    EXPECT_FALSE(active(game, "joystick"));
    EXPECT_FALSE(active(game, "controls"));
    // Two levels are taken on starving, but from level 0 the stored result stays 0. It is still
    // written, once.
    EXPECT_EQ(game.pref_writes("level"), std::vector<int>{0});

    // Frozen for good: game time stands, no more hunger steps or writes.
    const double frozen = game.engine().game_time();
    const std::size_t lines = game.trace().size();
    game.run_for(10.0);
    EXPECT_DOUBLE_EQ(game.engine().game_time(), frozen);
    EXPECT_EQ(game.trace().size(), lines);
}

// Game time counts from the start of the application, the hunger clock from 0: a map
// entered after the menu takes its first hunger step on its first frame.
TEST(ZralokHunger, AMapEnteredLaterStepsHungerOnItsFirstFrame) {
    GameFixture game;
    // The 30 seconds in the menu move game time well past the 2-second threshold before the shark
    // exists, so its clock, still at 0, is overdue at once.
    game.load("menu");
    game.run_for(30.0);
    game.load("Hra");
    game.step();
    EXPECT_FLOAT_EQ(game.shark().hlad, 99.0f);
    // The bar lags by one step: hunger is already 99, but the bar was given the earlier 100 / 100.
    EXPECT_FLOAT_EQ(bar(game), 1.0f);
    // After that first step the normal rhythm applies. Two seconds are not yet more than two, so
    // hunger holds at 99, and the next two frames carry it over the threshold to 98.
    game.run_for(2.0);
    EXPECT_FLOAT_EQ(game.shark().hlad, 99.0f);
    game.step(2);
    EXPECT_FLOAT_EQ(game.shark().hlad, 98.0f);
}

// A level held in the store before play, and the level expected there after starving: the first
// less two, but at least 0. So 3 gives 1, while 1 gives 0 and not -1.
struct StarvingLevel {
    int stored;
    int after;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter in its
// output, in place of raw bytes. It must stay in the same namespace as the struct.
void PrintTo(const StarvingLevel& c, std::ostream* out) {
    *out << "level " << c.stored;
}

class ZralokStarvingLevel : public testing::TestWithParam<StarvingLevel> {};

TEST_P(ZralokStarvingLevel, StarvingTakesTwoLevelsButNeverGoesBelowZero) {
    GameFixture game(StoredInts{{"level", GetParam().stored}});
    game.load("Hra");
    game.step();
    game.shark().hlad = 1.0f;  // the next hunger step starves
    ASSERT_TRUE(game.step_until([&] { return game.shark().dead; }, 200));
    EXPECT_EQ(game.prefs().get_int("level"), GetParam().after);
    // The level in play is not lowered; only the stored one is.
    EXPECT_EQ(game.shark().level, GetParam().stored);
}

// Levels 0, 1 and 2 all end at 0 and cover the floor, and 3 is the first level from which
// something is left.
INSTANTIATE_TEST_SUITE_P(Levels, ZralokStarvingLevel,
                         testing::Values(StarvingLevel{0, 0}, StarvingLevel{1, 0},
                                         StarvingLevel{2, 0}, StarvingLevel{3, 1},
                                         StarvingLevel{10, 8}));

TEST(ZralokHunger, AboveOneHundredShowsAFullBarAndDropsToOneHundredAtTheNextStep) {
    GameFixture game;
    game.load("Hra");
    game.step();
    zralok& z = game.shark();
    // The next step must bring 110 down to 100, not to 109. As the bar is given the value before
    // the step, 110 / 100 would exceed 1, so the check reads fill(), which must stay at 1.
    z.hlad = 110.0f;  // eaten at full hunger
    ASSERT_TRUE(game.step_until([&] { return z.hlad != 110.0f; }, 200));
    EXPECT_FLOAT_EQ(z.hlad, 100.0f);
    EXPECT_FLOAT_EQ(game.object("hunger bar").get<ProgressBar>()->fill(), 1.0f);
}

// Online the controller runs on the room's shark; a map of just a shark and a hunger bar
// shows what it does with them when the stored mode is online.
TEST(ZralokHunger, OnlineTheBarNeverMovesAndTheSharkNeverStarves) {
    // The fixture stores single as 1 only when the key is missing, so this 0 survives load() and
    // selects online play.
    GameFixture game(StoredInts{{"single", 0}});
    game.engine().scenes().add("lone shark", [](Engine& e) {
        Object& food = e.create_object("hunger bar");
        food.add<ProgressBar>().value = 1.0f;
        Object& shark = e.create_object("shark");
        // The fixture's shark() finds the controller by this tag, so the hand-made object needs it
        // as much as one from a real map.
        shark.set_tag("Shark");
        shark.add<CharacterMover>();
        shark.add<zralok>().foodSlider = food.get_ref<ProgressBar>();
    });
    game.load("lone shark");
    game.step();
    zralok& z = game.shark();
    EXPECT_EQ(z.currentCounter, 0);  // no task online

    // An unfed shark starves shortly after 200 seconds in single play, so 250 seconds would be
    // enough to show it here as well.
    game.run_for(250.0);
    EXPECT_FALSE(z.dead);
    EXPECT_FLOAT_EQ(z.hlad, 100.0f);
    EXPECT_FLOAT_EQ(bar(game), 1.0f);
    EXPECT_FLOAT_EQ(game.engine().time_scale(), 1.0f);
    EXPECT_TRUE(game.pref_writes("level").empty());
}

// ---- pause -----------------------------------------------------------------------------

void press(GameFixture& game, const std::string& button) {
    ASSERT_TRUE(game.object(button).get<Button>()->press()) << button;
}

TEST(ZralokPause, PausingFreezesAndSwapsPanelsAndResumingRestores) {
    GameFixture game;
    game.load("Hra");
    game.run_for(6.0);
    press(game, "pause");
    EXPECT_TRUE(game.shark().pauzaBool);
    EXPECT_FLOAT_EQ(game.engine().time_scale(), 0.0f);
    EXPECT_TRUE(active(game, "pause panel"));
    EXPECT_FALSE(active(game, "hud"));
    EXPECT_FALSE(active(game, "pause button"));
    EXPECT_FALSE(active(game, "joystick"));
    EXPECT_FALSE(active(game, "controls"));

    const double paused_at = game.engine().game_time();
    // Frames go on being stepped during the pause. Ten seconds of them would normally cost several
    // points of hunger, so an unchanged value shows that the hunger clock follows game time.
    const float hunger = game.shark().hlad;
    game.run_for(10.0);
    EXPECT_DOUBLE_EQ(game.engine().game_time(), paused_at);
    EXPECT_FLOAT_EQ(game.shark().hlad, hunger);

    press(game, "resume");
    EXPECT_FALSE(game.shark().pauzaBool);
    EXPECT_FLOAT_EQ(game.engine().time_scale(), 1.0f);
    EXPECT_FALSE(active(game, "pause panel"));
    EXPECT_TRUE(active(game, "hud"));
    EXPECT_TRUE(active(game, "pause button"));
    EXPECT_TRUE(active(game, "joystick"));
    EXPECT_TRUE(active(game, "controls"));
    // Resuming must bring back only what pausing hid. The game over panel was hidden before the
    // pause and has to stay so.
    EXPECT_FALSE(active(game, "game over panel"));
}

// Escape (also a gamepad's start and a phone's back key) was read by nothing.
TEST(ZralokPause, EscapePausesAndResumesButNotAStarvedShark) {
    GameFixture game;
    game.load("Hra");
    game.run_for(1.0);
    // A tap runs one frame with the key down, and each tap toggles the pause once.
    game.tap("escape");
    EXPECT_TRUE(game.shark().pauzaBool);
    EXPECT_FLOAT_EQ(game.engine().time_scale(), 0.0f);
    EXPECT_TRUE(active(game, "pause panel"));
    game.tap("escape");
    EXPECT_FALSE(game.shark().pauzaBool);
    EXPECT_FLOAT_EQ(game.engine().time_scale(), 1.0f);

    game.shark().hlad = 1.0f;
    ASSERT_TRUE(game.step_until([&] { return game.shark().dead; }, 200));
    // Once the shark is dead, Escape must neither set the pause flag nor set the time scale back
    // to 1, or play would go on behind the game over panel.
    game.tap("escape");
    EXPECT_FALSE(game.shark().pauzaBool);
    EXPECT_FLOAT_EQ(game.engine().time_scale(), 0.0f);
    EXPECT_TRUE(active(game, "game over panel"));
}

// With the window's advert card up, the Escape that closes it used to pause the game too.
TEST(ZralokPause, TheEscapeThatClosesTheAdvertCardDoesNotPause) {
    GameFixture game;
    // This has to be set before the map loads, because the map's set-up is what asks for the
    // advert.
    game.engine().service<Ads>().present_cards = true;
    game.load("Hra");
    game.step();
    ASSERT_TRUE(game.engine().service<Ads>().card_open());  // the map's set-up asked for one
    // One key press may do only one thing: the first closes the card, and only the second, with no
    // card left, reaches the pause.
    game.tap("escape");
    EXPECT_FALSE(game.engine().service<Ads>().card_open());
    EXPECT_FALSE(game.shark().pauzaBool);
    game.tap("escape");
    EXPECT_TRUE(game.shark().pauzaBool);
}

// Space while paused or starved started a lunge that went off as the game ran again.
TEST(ZralokAttack, NoLungeWhilePausedOrStarved) {
    for (const bool starved : {false, true}) {
        SCOPED_TRACE(starved ? "starved" : "paused");
        // Each pass gets a fresh game, so the starved state cannot leak into the other case.
        GameFixture game;
        game.load("Hra");
        game.run_for(1.0);
        zralok& z = game.shark();
        if (starved) {
            z.hlad = 1.0f;
            ASSERT_TRUE(game.step_until([&] { return z.dead; }, 200));
        } else {
            press(game, "pause");
        }
        // Clearing the trace limits the sound count below to the two lunge attempts that follow.
        game.clear_trace();
        game.tap("space");
        z.attack();  // the ATTACK button's operation, whether or not the button shows
        EXPECT_FALSE(z.attackk);
        EXPECT_FALSE(z.skokk);
        EXPECT_FLOAT_EQ(forward_speed(game), 8.5f);
        EXPECT_EQ(game.count("sound"), 0);
    }
}

// Follows the stored level through a restart: play starts at 3, starving stores 3 - 2 = 1, and the
// reloaded map reads 1 back. The trace is cleared before the button is pressed, so the scene and
// advert counts belong to the reload alone.
TEST(ZralokGameOver, PlayAgainReloadsTheMapRunningAtTheLoweredLevel) {
    GameFixture game(StoredInts{{"level", 3}});
    game.load("Hra");
    game.run_for(6.0);
    game.shark().hlad = 1.0f;
    ASSERT_TRUE(game.step_until([&] { return game.shark().dead; }, 200));
    game.clear_trace();
    press(game, "play again");
    game.step(2);  // loaded at the end of the first frame, set up in the second
    EXPECT_EQ(game.count("scene", "name", "Hra"), 1);
    EXPECT_FLOAT_EQ(game.engine().time_scale(), 1.0f);
    EXPECT_FALSE(game.shark().dead);
    EXPECT_EQ(game.shark().level, 1);
    EXPECT_EQ(label(game, "level").text(), "LEVEL: 1");
    EXPECT_EQ(label(game, "task").text(), "KILL 5 PEOPLE");
    EXPECT_EQ(game.adverts().size(), 1u);  // a new scene's set-up asks again
}

TEST(ZralokGameOver, TheMenuButtonsLeaveForTheMenu) {
    // Each button is reached through its own state, starving or pausing, and both states stop
    // time. The menu must therefore be entered with the time scale back at 1.
    for (const char* button : {"game over menu", "pause menu"}) {
        GameFixture game;
        game.load("Hra");
        game.run_for(1.0);
        if (std::string(button) == "pause menu") {
            press(game, "pause");
        } else {
            game.shark().hlad = 1.0f;
            ASSERT_TRUE(game.step_until([&] { return game.shark().dead; }, 200));
        }
        press(game, button);
        game.step(2);
        EXPECT_EQ(game.engine().scene_name(), "menu") << button;
        EXPECT_FLOAT_EQ(game.engine().time_scale(), 1.0f) << button;
    }
}

// ---- lunges ----------------------------------------------------------------------------

TEST(ZralokAttack, SpaceStartsAOneSecondAttackThatASecondPressDoesNotExtend) {
    GameFixture game;
    game.load("Hra");
    game.step(5);
    zralok& z = game.shark();
    EXPECT_FLOAT_EQ(forward_speed(game), 8.5f);

    game.clear_trace();
    game.tap("space");
    // Taken after the tap's frame, in which the attack began, so the one-second check below allows
    // a frame and a half either way.
    const double started = game.engine().game_time();
    EXPECT_TRUE(z.attackk);
    EXPECT_TRUE(z.skokk);
    EXPECT_FLOAT_EQ(forward_speed(game), 30.0f);
    EXPECT_FLOAT_EQ(shark_animation_speed(game), 8.0f);
    EXPECT_EQ(game.count("sound", "object", "shark"), 1);

    game.run_for(0.5);
    // If this press restarted the timer, the attack would last about 1.5 seconds in all and miss
    // the tolerance below. The unchanged sound count shows that the press was ignored altogether.
    game.tap("space");  // within the attack's second: ignored
    EXPECT_EQ(game.count("sound", "object", "shark"), 1);

    ASSERT_TRUE(game.step_until([&] { return !z.attackk; }, 100));
    EXPECT_NEAR(game.engine().game_time() - started, 1.0, 1.5 * GameFixture::kDt);
    EXPECT_FALSE(z.skokk);
    EXPECT_FLOAT_EQ(forward_speed(game), 8.5f);
    EXPECT_FLOAT_EQ(shark_animation_speed(game), 3.0f);

    // Over: the next press attacks again.
    game.tap("space");
    EXPECT_TRUE(z.attackk);
    EXPECT_EQ(game.count("sound", "object", "shark"), 2);
}

// A jump normally queues a delayed call of skok2. None may be pending here, which shows that the
// jump was refused and not merely postponed, and both flags clear when the attack's second is
// over.
TEST(ZralokJump, AJumpCannotStartDuringAnAttack) {
    GameFixture game;
    game.load("Hra");
    game.step(5);
    zralok& z = game.shark();
    game.tap("space");
    press(game, "jump");
    EXPECT_FALSE(z.is_invoking("skok2"));
    game.run_for(1.1);
    EXPECT_FALSE(z.skokk);
    EXPECT_FALSE(z.attackk);
}

// The two lunges overlap on separate timers. The jump starts at 0 and ends at 2 seconds; the
// attack starts at about 1.5 and ends at about 2.5. In between, skokk is already false while
// attackk and the speed of 30 remain, so code must not take one flag as proof of the other.
TEST(ZralokJump, AnAttackCanStartDuringAJumpAndTheJumpStillEndsTheLunge) {
    GameFixture game;
    game.load("Hra");
    game.step(5);
    zralok& z = game.shark();
    press(game, "jump");
    const double jumped = game.engine().game_time();
    EXPECT_TRUE(z.skokk);
    EXPECT_FALSE(z.attackk);
    EXPECT_FLOAT_EQ(forward_speed(game), 8.5f);  // a jump leaves the speed alone
    EXPECT_FLOAT_EQ(shark_animation_speed(game), 3.0f);

    game.run_for(1.5);
    game.tap("space");
    EXPECT_TRUE(z.attackk);
    EXPECT_FLOAT_EQ(forward_speed(game), 30.0f);

    // skok2, 2 s after the jump, clears skokk while the attack still runs.
    ASSERT_TRUE(game.step_until([&] { return !z.skokk; }, 100));
    EXPECT_NEAR(game.engine().game_time() - jumped, 2.0, 1.5 * GameFixture::kDt);
    EXPECT_TRUE(z.attackk);
    EXPECT_FLOAT_EQ(forward_speed(game), 30.0f);

    ASSERT_TRUE(game.step_until([&] { return !z.attackk; }, 100));
    EXPECT_FLOAT_EQ(forward_speed(game), 8.5f);
}

TEST(ZralokJump, ALungeLiftsTheSharkOffTheFloorAndGravityBringsItBack) {
    GameFixture game;
    game.load("Hra");
    // The resting height is read after a second of play and serves as the base line for both the
    // rise and the return.
    game.run_for(1.0);
    Object& shark = game.shark().object();
    const float rest = shark.position().y;
    press(game, "jump");
    float highest = rest;
    for (int i = 0; i < 100; ++i) {
        game.step();
        // The peak can fall on any frame, so the height is sampled after each one and the greatest
        // kept.
        highest = std::max(highest, shark.position().y);
    }
    EXPECT_GT(highest, rest + 0.1f);
    game.run_for(3.0);
    EXPECT_NEAR(shark.position().y, rest, 0.05f);
}

// ---- task label --------------------------------------------------------------------------

struct LabelCase {
    int kind;
    int count;
    const char* text;
};

void PrintTo(const LabelCase& c, std::ostream* out) {
    *out << c.text;
}

class ZralokUpdateLabel : public testing::TestWithParam<LabelCase> {};

TEST_P(ZralokUpdateLabel, WritesCountAndPreyWord) {
    GameFixture game;
    game.load("Hra");
    game.step();
    zralok& z = game.shark();
    // updateLabel() works from these two fields, so both are set before the call. The label
    // already reads KILL 5 PEOPLE from set-up, and that is the text the cases with kinds 6 and -1
    // expect to find untouched.
    z.vylosovanyRyba = GetParam().kind;
    z.currentCounter = GetParam().count;
    z.updateLabel();
    EXPECT_EQ(label(game, "task").text(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Words, ZralokUpdateLabel,
    testing::Values(LabelCase{0, 1, "KILL 1 BEAKED WHALE"}, LabelCase{0, 4, "KILL 4 BEAKED WHALES"},
                    LabelCase{1, 1, "KILL 1 DOLPHIN"}, LabelCase{1, 2, "KILL 2 DOLPHINS"},
                    LabelCase{2, 1, "KILL 1 FIN WHALE"}, LabelCase{2, 3, "KILL 3 FIN WHALES"},
                    LabelCase{3, 1, "KILL 1 ORCA"}, LabelCase{3, 2, "KILL 2 ORCAS"},
                    LabelCase{4, 3, "KILL 3 SQUIDS"}, LabelCase{4, 1, "KILL 1 SQUID"},
                    LabelCase{5, 1, "KILL 1 HUMAN"}, LabelCase{5, 5, "KILL 5 PEOPLE"},
                    LabelCase{5, 0, "KILL 0 PEOPLE"}, LabelCase{3, 0, "KILL 0 ORCAS"},
                    // Kinds outside the table leave the label as it was.
                    LabelCase{6, 2, "KILL 5 PEOPLE"}, LabelCase{-1, 2, "KILL 5 PEOPLE"}));

// ---- graphics by quality level ----------------------------------------------------------

struct GraphicsCase {
    const char* scene;
    int quality;
    float far_clip;
    bool low_shown;
    bool high_shown;
    float detail_distance;
    float detail_density;
};

void PrintTo(const GraphicsCase& c, std::ostream* out) {
    *out << c.scene << " at quality " << c.quality;
}

class ZralokGraphics : public testing::TestWithParam<GraphicsCase> {};

TEST_P(ZralokGraphics, AppliesTheMapsTableForTheQualityLevel) {
    const GraphicsCase& c = GetParam();
    GameFixture game;
    // The level must be chosen before the scene loads, since the controller applies it during
    // set-up.
    game.engine().service<QualitySettings>().set_level(c.quality);
    game.load(c.scene);
    game.step();
    EXPECT_EQ(game.shark().cisloQuality, c.quality);
    EXPECT_FLOAT_EQ(game.object("main camera").get<Camera>()->far_clip, c.far_clip);
    // active_self reads the object's own switch, so a hidden parent cannot affect the result.
    EXPECT_EQ(game.object("quality low").active_self(), c.low_shown);
    EXPECT_EQ(game.object("quality high").active_self(), c.high_shown);
    const Terrain& terrain = *game.object("sea floor").get<Terrain>();
    EXPECT_FLOAT_EQ(terrain.detail_distance, c.detail_distance);
    EXPECT_FLOAT_EQ(terrain.detail_density, c.detail_density);
}

// The island's own far clip is 400, Hra's 300; the terrain's own detail is 80 at density 1.
INSTANTIATE_TEST_SUITE_P(
    Levels, ZralokGraphics,
    testing::Values(GraphicsCase{"island scene", 3, 150.0f, false, true, 40.0f, 0.15f},
                    GraphicsCase{"island scene", 4, 200.0f, true, true, 60.0f, 0.5f},
                    GraphicsCase{"island scene", 5, 400.0f, true, true, 70.0f, 1.0f},
                    GraphicsCase{"island scene", 2, 400.0f, true, true, 80.0f, 1.0f},
                    GraphicsCase{"Hra", 3, 300.0f, true, false, 80.0f, 1.0f},
                    GraphicsCase{"Hra", 4, 300.0f, false, true, 80.0f, 1.0f},
                    GraphicsCase{"Hra", 5, 300.0f, false, true, 80.0f, 1.0f},
                    GraphicsCase{"Hra", 1, 300.0f, true, true, 80.0f, 1.0f}));

}  // namespace
}  // namespace fintide::test
