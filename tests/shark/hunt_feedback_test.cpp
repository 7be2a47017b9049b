#include "shark/hunt_feedback.h"

#include <gtest/gtest.h>

#include "platform/gui/widgets.h"
#include "platform/prefs/prefs.h"
#include "shark/run_stats.h"
#include "shark/zralok.h"
#include "support/game_fixture.h"

namespace fintide::test {
namespace {

// A bite shows the prey's bar; the kill that ends a task eats with its sound, "+10" rises from
// the shark, and the level-up's banner and sound follow; all of it goes again after a while.
TEST(HuntFeedback, BiteKillAndLevelUpAreSeenAndHeard) {
    GameFixture game;
    game.load("Hra");
    game.step(2);
    zralok& shark = game.shark();
    shark.currentCounter = 1;  // the next kill ends the task (this drop reads as one kill)
    Object& prey = game.spawn_prey("swimmer");  // eaten at the second bite
    prey.set_parent(&game.object("prey"));
    game.run_for(1.5);
    game.clear_trace();
    shark.attack();
    game.bite(prey);
    EXPECT_TRUE(game.object("prey health").active_self());
    EXPECT_FALSE(game.object("kill popup").active_self());
    game.put_at_mouth(prey);  // the kill ends the task, whose prey go with it
    game.step(2);
    EXPECT_TRUE(game.object("kill popup").active_self());
    EXPECT_EQ(game.object("kill popup").get<Label>()->text(), "+10");
    EXPECT_TRUE(game.object("level banner").active_self());
    EXPECT_EQ(game.count("sound", "clip", "eat"), 1);
    EXPECT_EQ(game.count("sound", "clip", "levelup"), 1);
    game.run_for(2.5);
    for (const char* gone : {"prey health", "kill popup", "level banner"}) {
        EXPECT_FALSE(game.object(gone).active_self()) << gone;
    }
}

// The screens' buttons click; the hunt's own (attack) keep to their own sounds.
TEST(HuntFeedback, ScreenButtonsClick) {
    GameFixture game;
    game.load("Hra");
    game.step(2);
    ASSERT_TRUE(game.object("attack").get<Button>()->press());
    EXPECT_EQ(game.count("sound", "clip", "click"), 0);
    ASSERT_TRUE(game.object("pause").get<Button>()->press());
    EXPECT_EQ(game.count("sound", "clip", "click"), 1);
}

TEST(RunStats, TheGameOverPanelTellsTheRun) {
    EXPECT_EQ(RunStats::text(134.4, 7, 2, 2),
              "SURVIVED 2:14    PREY EATEN 7\nLEVELS GAINED 2    LEVELS LOST 2");
    EXPECT_EQ(RunStats::text(5.0, 0, 0, 1),
              "SURVIVED 0:05    PREY EATEN 0\nLEVELS GAINED 0    LEVELS LOST 1");
    // Starving at stored level 1 costs the one level there is.
    GameFixture game(StoredInts{{"level", 1}});
    game.load("Hra");
    game.step(2);
    game.shark().hlad = 1.0f;
    game.run_for(2.2);
    ASSERT_TRUE(game.shark().dead);
    game.step();
    const std::string summary = game.object("run summary").get<Label>()->text();
    EXPECT_NE(summary.find("PREY EATEN 0"), std::string::npos) << summary;
    EXPECT_NE(summary.find("LEVELS LOST 1"), std::string::npos) << summary;
    EXPECT_TRUE(game.object("run summary").active_in_hierarchy());
}

}  // namespace
}  // namespace fintide::test

namespace fintide::test {
namespace {

// The sea plays its ambience and music loops while a map runs.
TEST(SeaSounds, LoopWhileTheMapRuns) {
    GameFixture game;
    game.load("Hra");
    game.step(2);
    EXPECT_EQ(game.count("sound", "clip", "sea ambience"), 1);
    EXPECT_EQ(game.count("sound", "clip", "sea music"), 1);
    game.load("menu");
    game.step();
}

}  // namespace
}  // namespace fintide::test
