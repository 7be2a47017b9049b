/*
 * Plays the "Hra" scene and reads the labels the player would see. The hint tests compare the line
 * on screen with Hints::text, called with a step, a device (0 keys, 1 touch, 2 stick) and a
 * language number. The hunger test sets the shark's hlad directly and watches the bar's colour,
 * the warning line and the heartbeat sound.
 */
#include "shark/hints.h"

#include <gtest/gtest.h>

#include "platform/gui/widgets.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "shark/hunger_warning.h"
#include "shark/zralok.h"
#include "support/game_fixture.h"

namespace fintide::test {
namespace {

// Gives an empty string while the hint object is inactive, so a comparison with "" means that no
// line is shown.
std::string hint(GameFixture& game) {
    Object& line = game.object("hint");
    return line.active_self() ? line.get<Label>()->text() : std::string();
}

// Swim, bite, eat: each line stays until he has done it, and a returning player, whose steps
// are stored, is not taught again.
TEST(Hints, TeachEachStepUntilDoneAndRemember) {
    GameFixture game;
    game.load("Hra");
    game.step(2);
    EXPECT_EQ(hint(game), Hints::text(Hints::Step::swim, 0, 0));
    Object& shark = game.shark().object();
    // Moving the shark 13 units by hand is enough to count as having swum, with no key pressed.
    shark.set_position(shark.position() + Vec3(13.0f, 0.0f, 0.0f));
    game.step(2);
    EXPECT_EQ(hint(game), Hints::text(Hints::Step::bite, 0, 0));

    Object& prey = game.spawn_prey("swimmer");  // eaten at the second bite
    prey.set_parent(&game.object("prey"));
    game.step();
    // Prey is bitten only during a lunge, so the attack has to come before the contact. The one
    // lunge serves both bites.
    game.shark().attack();
    game.bite(prey);
    EXPECT_EQ(hint(game), Hints::text(Hints::Step::eat, 0, 0));
    game.bite(prey);
    game.step();
    EXPECT_EQ(hint(game), "");
    for (const char* key : {Hints::kSwam, Hints::kBit, Hints::kAte}) {
        EXPECT_EQ(game.prefs().get_int(key), 1) << key;
    }
    // Loading again within the same fixture keeps its prefs, which makes this the returning
    // player.
    game.load("Hra");
    game.step(2);
    EXPECT_EQ(hint(game), "");
}

// The controls line follows the device he last used, in his language.
TEST(Hints, ShowTheControlsOfTheDeviceInUse) {
    for (int language = 0; language < 4; ++language) {
        GameFixture game(StoredInts{{"language", language}});
        game.load("Hra");
        game.step(2);
        Input& input = game.engine().service<Input>();
        EXPECT_EQ(hint(game), Hints::text(Hints::Step::swim, 0, language));
        input.set_axis("Horizontal", 0.5f);  // a stick
        game.step();
        EXPECT_EQ(hint(game), Hints::text(Hints::Step::swim, 2, language));
        // Centred again before the touch, so that the stick is not still held over when the next
        // device is tried.
        input.clear_axis("Horizontal");
        input.set_pointer({640, 200, 0});  // a touch
        input.set_pointer_button(true);
        game.step();
        input.set_pointer_button(false);
        EXPECT_EQ(hint(game), Hints::text(Hints::Step::swim, 1, language));
        game.tap("a");
        EXPECT_EQ(hint(game), Hints::text(Hints::Step::swim, 0, language));
        // Language 0 is left out because its text would be compared with itself.
        if (language > 0) {
            EXPECT_NE(Hints::text(Hints::Step::bite, 0, language),
                      Hints::text(Hints::Step::bite, 0, 0));
        }
    }
}

TEST(HungerWarning, BelowAFifthTheBarPulsesRedAHeartBeatsAndALineSaysSo) {
    GameFixture game;
    game.load("Hra");
    game.step(2);
    const ProgressBar& bar = *game.object("hunger bar").get<ProgressBar>();
    // A copy, since bar is a live reference whose colour changes during the warning; the last
    // check compares against it.
    const glm::vec4 normal = bar.color;
    EXPECT_FALSE(game.object("hunger warning").active_self());
    game.shark().hlad = 15.0f;
    game.run_for(2.1);
    EXPECT_TRUE(game.object("hunger warning").active_self());
    EXPECT_EQ(game.object("hunger warning").get<Label>()->text(), HungerWarning::text(0));
    // The pulse is sampled at a single moment, so the limits only ask for a clearly red colour.
    EXPECT_GT(bar.color.r, 0.9f);
    EXPECT_LT(bar.color.g, 0.4f);
    EXPECT_GE(game.count("sound", "clip", "heartbeat"), 2);
    game.shark().hlad = 60.0f;
    game.step(2);
    EXPECT_FALSE(game.object("hunger warning").active_self());
    EXPECT_EQ(bar.color, normal);
}

}  // namespace
}  // namespace fintide::test
