#include "shark/screenshots.h"

#include <filesystem>
#include <fstream>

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

// Numbering went back to 1 with every scene, writing over the pictures taken before.
TEST(Screenshots, EachPressOfGWritesANewFileNumberedOnFromTheFolder) {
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

    // A new scene goes on after the highest number, whatever else lies in the folder.
    std::filesystem::remove(dir.path() / "screen1.png");
    for (const char* other : {"screen7.png", "screen9.jpg", "screen12x.png", "screen.png",
                              "screen99999999999999999999999.png"}) {
        std::ofstream(dir.path() / other) << "x";
    }
    const auto before = std::filesystem::file_size(dir.path() / "screen7.png");
    game.load("Hra");
    game.step();
    game.tap("g");
    EXPECT_EQ(shots(game), (std::vector<std::string>{"screen1.png", "screen2.png", "screen8.png"}));
    EXPECT_EQ(std::filesystem::file_size(dir.path() / "screen7.png"), before);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "screen1.png"));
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
