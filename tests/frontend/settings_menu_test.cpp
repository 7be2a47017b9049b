#include "frontend/settings_menu.h"

#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "platform/gui/gui.h"
#include "platform/prefs/pref_keys.h"
#include "platform/prefs/prefs.h"
#include "platform/render/quality.h"
#include "support/game_fixture.h"

namespace fintide::test {
namespace {

// Each choice is stored under its key at once and applied; the graphics level is stored as
// the menu's slider stores it, and the menu's own panels come back when the screen closes.
TEST(SettingsMenu, ChoicesAreStoredAndApplied) {
    GameFixture game;
    game.load("menu");
    SettingsMenu& settings = *game.object("menu").get<SettingsMenu>();
    Gui& gui = game.engine().service<Gui>();
    settings.Open();
    EXPECT_FALSE(game.object("menu body").active_self());
    game.step(2);
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"-",
         [&] {
             EXPECT_FLOAT_EQ(game.prefs().get_float(pref::kMasterVolume), 0.9f);
             EXPECT_FLOAT_EQ(game.engine().service<Audio>().master_volume, 0.9f);
         }},
        {"MEDIUM",
         [&] {
             EXPECT_FLOAT_EQ(game.prefs().get_float(pref::kQuality), 0.5f);
             EXPECT_EQ(game.engine().service<QualitySettings>().level(), 4);
         }},
        {"ESPAÑOL", [&] { EXPECT_EQ(game.prefs().get_int(pref::kLanguage), 2); }},
        {"OFF", [&] { EXPECT_EQ(game.prefs().get_int(pref::kFullScreen), 1); }},
    };
    for (const auto& [caption, check] : cases) {
        gui.press(caption);
        game.step(2);
        SCOPED_TRACE(caption);
        check();
    }
    gui.press("BACK");
    game.step(2);
    EXPECT_FALSE(settings.open);
    EXPECT_TRUE(game.object("menu body").active_self());
    // A later start takes the stored volumes.
    game.engine().service<Audio>().master_volume = 1.0f;
    game.load("menu");
    game.step();
    EXPECT_FLOAT_EQ(game.engine().service<Audio>().master_volume, 0.9f);
}

}  // namespace
}  // namespace fintide::test
