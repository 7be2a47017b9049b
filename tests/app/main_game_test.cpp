// The game program as a player starts it: fresh installs, no display, flags. Runs the built
// `fintide` (FINTIDE_GAME overrides where it is); everything stays on loopback.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/prefs/sqlite_prefs.h"
#include "support/game_fixture.h"

namespace fintide::test {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct Ran {
    int status = -1;
    std::string out;  // stdout and stderr
};

// Runs the game with `args` (already quoted) under `env`, bounded to a minute.
Ran run_game(const fs::path& dir, const std::string& args, const std::string& env = "") {
    const std::string game = game_binary();
    const fs::path out = dir / "out.txt";
    const std::string command = fmt::format("cd '{}' && {} timeout 60 '{}' {} > '{}' 2>&1",
                                            dir.string(), env, game, args, out.string());
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read(out)};
}

class GameProgramIntegration : public testing::Test {
protected:
    void SetUp() override {
        if (game_binary().empty()) {
            GTEST_SKIP() << "fintide not built; set FINTIDE_GAME to its path";
        }
        std::ofstream(dir.path() / "online.jsonl") << "{\"t\": 0.1, \"button\": \"online\"}\n"
                                                      "{\"t\": 0.2, \"button\": \"play Hra\"}\n";
    }
    // The name that going online gives an install, as its trace shows it stored.
    std::string name_of(const std::string& install, const std::string& seed = "") {
        const fs::path trace = dir.path() / (install + ".jsonl");
        const Ran ran = run_game(
            dir.path(), fmt::format("--headless --data-dir '{}' --input online.jsonl "
                                    "--seconds 1 --trace '{}' {}",
                                    (dir.path() / install).string(), trace.string(), seed));
        EXPECT_EQ(ran.status, 0) << ran.out;
        std::ifstream lines(trace);
        for (std::string line; std::getline(lines, line);) {
            const auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.value("event", "") == "pref" && j.value("key", "") == "playerName") {
                return j.value("value", "");
            }
        }
        return {};
    }
    std::string stored_name(const std::string& install) {
        auto opened = SqlitePrefs::open(dir.path() / install / "prefs.sqlite");
        return opened.prefs ? opened.prefs->get_string("playerName") : "?";
    }
    ScratchDir dir;
};

// Every install drew from seed 1: all were "SHARK 1364", so friends met as one name.
TEST_F(GameProgramIntegration, TwoFreshInstallsMeetWithDifferentNamesAndEachKeepsItsOwn) {
    const std::string first = name_of("a");
    ASSERT_EQ(first.rfind("SHARK ", 0), 0u) << first;
    // Two fresh draws agree once in 9,998; a third one rules out a chance meeting.
    std::string second = name_of("b");
    if (second == first) {
        second = name_of("c");
    }
    EXPECT_NE(second, first);
    EXPECT_EQ(second.rfind("SHARK ", 0), 0u) << second;

    // The next run of the same install goes online as the same player, writing nothing new.
    EXPECT_EQ(name_of("a"), "");
    EXPECT_EQ(stored_name("a"), first);
}

TEST_F(GameProgramIntegration, AGivenSeedReplaysTheSameNames) {
    EXPECT_EQ(name_of("x", "--seed 5"), name_of("y", "--seed 5"));
}

// With no X11 or Wayland SDL settled for a driver that shows nothing, and the game sat in an
// invisible menu for ever.
TEST_F(GameProgramIntegration, WithoutADisplayItSaysSoAndPlaysTheHeadlessHunt) {
    for (const char* driver : {"offscreen", "dummy"}) {
        SCOPED_TRACE(driver);
        const Ran ran = run_game(
            dir.path(), fmt::format("--data-dir '{}' --seconds 5", (dir.path() / driver).string()),
            fmt::format("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER={} "
                        "SDL_AUDIODRIVER=dummy",
                        driver));
        EXPECT_EQ(ran.status, 0) << ran.out;
        EXPECT_NE(ran.out.find("found no display"), std::string::npos) << ran.out;
        EXPECT_NE(ran.out.find("prey eaten"), std::string::npos) << ran.out;
    }
}

// A --settings file that was not there ran on the defaults without a word.
TEST_F(GameProgramIntegration, AMissingSettingsFileIsRefusedAndNothingIsStored) {
    const fs::path data = dir.path() / "data";
    const Ran ran =
        run_game(dir.path(), fmt::format("--headless --data-dir '{}' --settings "
                                         "'{}' --language 1 --seconds 1",
                                         data.string(), (dir.path() / "nope.toml").string()));
    EXPECT_EQ(ran.status, 2) << ran.out;
    EXPECT_NE(ran.out.find("nope.toml: no such settings file"), std::string::npos) << ran.out;
    EXPECT_FALSE(fs::exists(data / "prefs.sqlite"));
    EXPECT_FALSE(fs::exists(data / "fintide.log"));
}

}  // namespace
}  // namespace fintide::test
