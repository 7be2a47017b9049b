#include "app/settings.h"

#include <fstream>

#include <gtest/gtest.h>

#include "support/game_fixture.h"

namespace fintide::test {
namespace {

struct SettingsCase {
    const char* text;
    const char* error;  // what the one-line error holds; empty: accepted
};

// "volume = nan" used to be taken and gave a silent game.
TEST(Settings, NumbersMustBeFiniteAndInTheirKeysRange) {
    const SettingsCase cases[] = {
        {"[audio]\nvolume = 0.25\n", ""},
        {"[audio]\nvolume = 1\n", ""},
        {"[audio]\nvolume = nan\n", ":2: setting 'audio.volume' must be a number from 0 to 1"},
        {"[audio]\nvolume = -inf\n", ":2: setting 'audio.volume' must be a number from 0 to 1"},
        {"[audio]\n\nvolume = 1.5\n", ":3: setting 'audio.volume' must be a number from 0 to 1"},
        {"[audio]\nvolume = -0.1\n", ":2: setting 'audio.volume' must be a number from 0 to 1"},
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto file = dir.path() / "settings.toml";
        std::ofstream(file) << c.text;
        const SettingsLoad load = load_settings(file);
        if (*c.error == '\0') {
            EXPECT_EQ(load.error, "");
        } else {
            EXPECT_EQ(load.error, file.string() + c.error);
        }
    }
}

// A --settings file that is not there was taken as "all defaults" without a word.
TEST(Settings, ARequiredFileMustExistTheDefaultOneNeedNot) {
    ScratchDir dir;
    const auto missing = dir.path() / "nope.toml";
    EXPECT_EQ(load_settings(missing).error, "");
    EXPECT_EQ(load_settings(missing).settings.get("audio.volume"), "1.0");
    EXPECT_EQ(load_settings(missing, SettingsFile::required).error,
              missing.string() + ": no such settings file");
}

}  // namespace
}  // namespace fintide::test
