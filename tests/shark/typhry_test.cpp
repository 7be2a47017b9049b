/*
 * Stores a value for "single", loads a map scene and checks which of its two content objects is
 * active. No component is named here; the result is read only from the objects in the scene, and
 * both maps are tried.
 */
#include <gtest/gtest.h>

#include "support/game_fixture.h"

namespace fintide::test {
namespace {

struct ModeCase {
    const char* scene;
    int single;
    bool online_shown;
    bool single_shown;
};

void PrintTo(const ModeCase& c, std::ostream* out) {
    *out << c.scene << " with single " << c.single;
}

class TyphryMode : public testing::TestWithParam<ModeCase> {};

TEST_P(TyphryMode, ShowsOnlyTheContentOfTheStoredMode) {
    // The value goes in with the fixture, because it has to be stored before the scene is created.
    GameFixture game(StoredInts{{"single", GetParam().single}});
    game.load(GetParam().scene);
    // Settled on creation, before any behaviour of the scene has run a frame.
    EXPECT_EQ(game.object("online content").active_self(), GetParam().online_shown);
    EXPECT_EQ(game.object("single content").active_self(), GetParam().single_shown);
    // Unlike active_self this takes the parents into account, so the shark counts as off when an
    // object above it is.
    EXPECT_EQ(game.engine().find("shark")->active_in_hierarchy(), GetParam().single_shown);
}

// Any value but 1 is online play.
INSTANTIATE_TEST_SUITE_P(Modes, TyphryMode,
                         testing::Values(ModeCase{"Hra", 1, false, true},
                                         ModeCase{"Hra", 0, true, false},
                                         ModeCase{"island scene", 1, false, true},
                                         ModeCase{"island scene", 0, true, false},
                                         ModeCase{"Hra", 2, true, false}));

}  // namespace
}  // namespace fintide::test
