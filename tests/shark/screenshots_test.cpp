#include "shark/screenshots.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "shark/zralok.h"
#include "support/game_fixture.h"

namespace fintide::test {
namespace {

std::vector<std::string> shots(const GameFixture& game) {
    std::vector<std::string> out;
    for (const auto& line : game.events("screenshot")) {
        out.push_back(line["file"]);
    }
    return out;
}

TEST(Screenshots, EachPressOfGWritesTheNextFileAndAReloadStartsAgainAtOne) {
    ScratchDir dir;
    GameSetup setup;
    setup.data_dir = dir.path();
    GameFixture game(setup);
    game.load("Hra");
    game.step();

    game.tap("g");
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / "screen1.png"));
    game.step(3);  // held or not, a key goes down once
    game.tap("g");
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / "screen2.png"));
    game.tap("space");  // not the screenshot key
    EXPECT_EQ(shots(game), (std::vector<std::string>{"screen1.png", "screen2.png"}));

    std::filesystem::remove(dir.path() / "screen1.png");
    game.load("Hra");
    game.step();
    game.tap("g");
    EXPECT_EQ(shots(game), (std::vector<std::string>{"screen1.png", "screen2.png", "screen1.png"}));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / "screen1.png"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "screen3.png"));
}

TEST(Screenshots, AnUnwritableFolderWritesNothingAndThePlayGoesOn) {
    ScratchDir dir;
    GameSetup setup;
    setup.data_dir = dir.path() / "missing";
    GameFixture game(setup);
    game.load("Hra");
    game.step();
    game.tap("g");
    game.step();
    EXPECT_TRUE(shots(game).empty());
    EXPECT_FALSE(std::filesystem::exists(setup.data_dir));
    EXPECT_FALSE(game.shark().dead);
}

}  // namespace
}  // namespace fintide::test
