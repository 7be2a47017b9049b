#include "frontend/mainmenu.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "lobby/WorkerMenu.h"
#include "platform/core/application.h"
#include "platform/gui/widgets.h"
#include "platform/network/online_network.h"
#include "platform/prefs/pref_keys.h"
#include "platform/prefs/prefs.h"
#include "platform/render/quality.h"
#include "support/game_fixture.h"

namespace fintide::test {
namespace {

// The menu scene on a fresh install (nothing stored), with its online client pointed at a
// loopback port nobody serves, so connecting only ever keeps trying.
class MainMenu : public ::testing::Test {
protected:
    // Derived fixtures pass stored values here, because they must be in the prefs before the step
    // below runs the menu's set-up.
    explicit MainMenu(StoredInts stored = {}) : fx(std::move(stored)) {
        // The cast is unchecked and relies on the game's Network service being an OnlineNetwork.
        // The address is set before anything can connect.
        static_cast<OnlineNetwork&>(network()).set_server_address("127.0.0.1:1");
        fx.load("menu");
        fx.step();
    }

    // Looked up on each call instead of kept, so it still finds the menu after a test has loaded
    // the scene again.
    mainmenu& menu() { return *fx.object("menu").get<mainmenu>(); }
    WorkerMenu& lobby() { return *fx.object("menu").get<WorkerMenu>(); }
    bool shown(int panel) { return menu().objekty[panel]->active_self(); }
    int quality() { return fx.engine().service<QualitySettings>().level(); }
    Network& network() { return fx.engine().service<Network>(); }

    // The list must be complete: any of the nine panels not named in it is required to be hidden.
    void expect_panels(std::initializer_list<int> visible, const char* where) {
        for (int i = 0; i < 9; ++i) {
            const bool want = std::find(visible.begin(), visible.end(), i) != visible.end();
            EXPECT_EQ(shown(i), want) << where << ": objekty[" << i << "]";
        }
    }
    // The mode has to come first, because after singleplayer() the same Play() loads a map without
    // connecting.
    void go_online() {
        menu().multiplayer();
        menu().Play();
    }

    GameFixture fx;
};

TEST_F(MainMenu, FreshInstallStoresFirstRunValuesInOrder) {
    EXPECT_EQ(menu().levell->text(), "LEVEL: 1");
    EXPECT_EQ(menu().SetQualityLevelSlider->value(), 0.0f);
    EXPECT_EQ(quality(), 3);
    EXPECT_TRUE(menu().Quality[0]->active_self());
    EXPECT_FALSE(menu().Quality[1]->active_self());

    // dump() writes a float zero as 0.0 and an integer zero as 0, so the comparison checks the
    // stored type as well as the order of writes.
    std::vector<std::string> order;
    for (const auto& line : fx.events("pref")) {
        order.push_back(line["key"].get<std::string>() + "=" + line["value"].dump());
    }
    // SetQualityLevel is expected twice; dropping or merging either write changes this list.
    const std::vector<std::string> first_run = {
        "ad=0",    "showToast=0", "remindValue=0",      "SetQualityLevel=0.0",
        "level=1", "single=1",    "SetQualityLevel=0.0"};
    EXPECT_EQ(order, first_run);
    EXPECT_EQ(fx.prefs().get_int("single"), 1);
    EXPECT_EQ(fx.count("open_url"), 0) << "no rating prompt on a fresh install";
}

class MainMenuReturning : public MainMenu {
protected:
    // Level 7 and single 0 both differ from the first-run value of 1, so a menu that overwrote
    // them would be noticed.
    MainMenuReturning() : MainMenu({{"ad", 1}, {"level", 7}, {"single", 0}}) {}
};

TEST_F(MainMenuReturning, KeepsStoredValues) {
    EXPECT_EQ(menu().levell->text(), "LEVEL: 7");
    EXPECT_EQ(fx.prefs().get_int("single"), 0);
    EXPECT_TRUE(fx.pref_writes("level").empty());
    EXPECT_TRUE(fx.pref_writes("single").empty());
}

TEST_F(MainMenu, SliderPositionsSetQualityAndContent) {
    // Positions 0, 0.5 and 1 stand for quality levels 3, 4 and 5; Quality[0] is shown at the
    // lowest one and Quality[1] at the other two.
    struct Case {
        float value;
        int level;
        bool low_shown;
    };
    // 0.5 and 1 first, so every row changes something.
    for (const Case& c : {Case{0.5f, 4, false}, Case{0.0f, 3, true}, Case{1.0f, 5, false}}) {
        menu().SetQualityLevelSlider->set_value(c.value);
        fx.step();
        EXPECT_EQ(quality(), c.level) << c.value;
        EXPECT_EQ(menu().Quality[0]->active_self(), c.low_shown) << c.value;
        EXPECT_EQ(menu().Quality[1]->active_self(), !c.low_shown) << c.value;
        EXPECT_EQ(fx.prefs().get_float("SetQualityLevel"), c.value);
    }
}

TEST_F(MainMenu, SliderValueBetweenPositionsIsStoredButChangesNothing) {
    // Moves away from the starting position first, so that a wrong fall back to level 3 or to
    // Quality[0] would show.
    menu().SetQualityLevelSlider->set_value(1.0f);
    fx.step();
    menu().SetQualityLevelSlider->steps = 0;  // the scene's slider snaps; free it
    // The move to 1.0 traced its own quality and panel changes, which would spoil the zero counts
    // below.
    fx.clear_trace();
    menu().SetQualityLevelSlider->set_value(0.3f);
    fx.step();
    EXPECT_FLOAT_EQ(fx.prefs().get_float("SetQualityLevel"), 0.3f);
    EXPECT_EQ(quality(), 5);
    EXPECT_FALSE(menu().Quality[0]->active_self());
    EXPECT_TRUE(menu().Quality[1]->active_self());
    EXPECT_EQ(fx.count("quality"), 0);
    EXPECT_EQ(fx.count("active"), 0);
}

// Both modes show the same panels, so only the "single" pref tells them apart; back() returns to
// the starting set.
TEST_F(MainMenu, ModeAndMapPanels) {
    expect_panels({0, 1, 5, 6, 7}, "start");
    menu().singleplayer();
    expect_panels({2, 3, 4, 5, 6, 7}, "single player");
    EXPECT_EQ(fx.prefs().get_int("single"), 1);
    menu().back();
    expect_panels({0, 1, 5, 6, 7}, "back");
    menu().multiplayer();
    expect_panels({2, 3, 4, 5, 6, 7}, "online");
    EXPECT_EQ(fx.prefs().get_int("single"), 0);
}

TEST_F(MainMenu, SinglePlayerLoadsTheChosenMap) {
    for (const auto& [play, scene] :
         {std::pair{&mainmenu::Play, "Hra"}, std::pair{&mainmenu::Play2, "island scene"}}) {
        // The previous row ended in a map, so the menu has to be loaded again before the next
        // choice.
        fx.load("menu");
        fx.step();
        menu().singleplayer();
        (menu().*play)();
        fx.step();
        EXPECT_EQ(fx.engine().scene_name(), scene);
        EXPECT_EQ(network().state(), net::ClientState::created) << scene << ": no connection";
    }
}

TEST_F(MainMenu, OnlinePlayShowsConnectingPanelAndPicksMap) {
    menu().multiplayer();
    menu().Play2();
    fx.step();
    EXPECT_EQ(fx.engine().scene_name(), "menu");
    expect_panels({2, 3, 4, 8}, "connecting");
    EXPECT_TRUE(menu().odpocet);
    EXPECT_TRUE(lobby().show);
    EXPECT_EQ(lobby().indexCheckboxu, 1);
    // The level buttons mark the map the beach will be made on.
    ASSERT_EQ(lobby().sprity.size(), 3u);
    EXPECT_EQ(lobby().sprity[0]->image, "Button Red A");
    EXPECT_EQ(lobby().sprity[1]->image, "Button Blue A");
    EXPECT_NE(network().state(), net::ClientState::created);
    EXPECT_TRUE(network().automatic_scene_sync);
}

TEST_F(MainMenu, SecondOnlinePlayRestartsCountdown) {
    go_online();
    // About five ticks pass, leaving cas2 near 25; the bounds are wide so that the exact tick
    // length doesn't matter.
    fx.run_for(5.5);
    EXPECT_LT(menu().cas2, 30.0f);
    EXPECT_GT(menu().cas2, 20.0f);
    menu().Play();
    EXPECT_EQ(menu().cas2, 30.0f);
    EXPECT_TRUE(menu().odpocet);
}

TEST_F(MainMenu, CountdownRunsOutIntoBack2) {
    go_online();
    // The limit makes a countdown that never ends fail here instead of hanging the test.
    ASSERT_TRUE(fx.step_until([&] { return !menu().odpocet; }, 40 * 50));
    // Ticks are a little over a second apart, so 30 of them end near 31 s.
    EXPECT_NEAR(fx.engine().game_time(), 31.0, 1.5);
    // cas2 is already back at 30 when the countdown ends, so odpocet is the value to wait on, not
    // cas2 reaching 0.
    EXPECT_EQ(menu().cas2, 30.0f);
    EXPECT_FALSE(lobby().show);
    EXPECT_FALSE(lobby().play2);
    expect_panels({2, 3, 4, 5, 6, 7}, "after the countdown");
    EXPECT_EQ(fx.engine().scene_name(), "menu");
}

// Dropped back to the menu by the clock, the player is told why, in the menu's language, and the
// line goes after a few seconds; leaving by the player's own hand says nothing.
TEST_F(MainMenu, CountdownRunOutSaysWhyInThePlayersLanguage) {
    const std::pair<int, const char*> cases[] = {{0, "Time is up: choose again."},
                                                 {1, "Время вышло: выберите снова."},
                                                 {2, "Se acabo el tiempo: elige otra vez."},
                                                 {3, "O tempo acabou: escolha de novo."},
                                                 {7, "Time is up: choose again."}};
    // All rows share one game, so each goes online again from where the last countdown dropped it.
    // Language 7 has no line of its own and gets the English one.
    for (const auto& [language, line] : cases) {
        SCOPED_TRACE(language);
        fx.engine().service<Prefs>().set_int(pref::kLanguage, language);
        go_online();
        ASSERT_TRUE(fx.step_until([&] { return !menu().odpocet; }, 40 * 50));
        EXPECT_EQ(lobby().ErrorDialog(), line);
        fx.run_for(WorkerMenu::kErrorLife + 1.0);
        EXPECT_EQ(lobby().ErrorDialog(), "") << "the line stays only a few seconds";
    }
    go_online();
    // Puts a line in place first; without it, an empty dialog after back2() would prove nothing.
    lobby().set_ErrorDialog("Error: Can't join random room (none found).");
    menu().back2();
    EXPECT_EQ(lobby().ErrorDialog(), "") << "the player left; no line follows him to the menu";
}

TEST_F(MainMenu, Back2LeavesOnlinePlay) {
    go_online();
    fx.step(10);
    menu().back2();
    // Leaving leads to the choice of map, as after the countdown, and not to the starting panels.
    expect_panels({2, 3, 4, 5, 6, 7}, "back2");
    EXPECT_FALSE(lobby().show);
    EXPECT_EQ(menu().cas2, 30.0f);
    EXPECT_TRUE(menu().odpocet) << "back2 itself leaves the countdown flag alone";
}

TEST_F(MainMenu, EmptyNetworkNameBecomesSharkNumber) {
    go_online();
    const std::string name = network().nickname();
    // rfind with position 0 matches only at the start of the name. It is asserted because the next
    // line cuts off those six characters and parses the rest: "SHARK 42" gives 42.
    ASSERT_EQ(name.rfind("SHARK ", 0), 0u) << name;
    const int number = std::stoi(name.substr(6));
    EXPECT_GE(number, 1);
    EXPECT_LT(number, 9999);
    EXPECT_TRUE(lobby().play2);
}

// With a fresh seed per run the given name would change every time; it is the player's now.
TEST_F(MainMenu, TheNameGivenOnceIsStoredAndComesBackNextTime) {
    go_online();
    const std::string given = network().nickname();
    EXPECT_EQ(fx.prefs().get_string("playerName"), given);
    EXPECT_EQ(fx.count("pref", "key", "playerName"), 1);

    // A second game with its own engine and prefs plays the later run; the first one's client
    // already carries a name, so it couldn't show one being read back.
    GameFixture next;
    next.prefs().set_string("playerName", "Bruce");  // typed in an earlier run's lobby
    // Storing the name above is itself a traced pref write, so it is cleared for the count of zero
    // below.
    next.clear_trace();
    auto& next_network = static_cast<OnlineNetwork&>(next.engine().service<Network>());
    next_network.set_server_address("127.0.0.1:1");
    next.load("menu");
    next.step();
    next.object("menu").get<mainmenu>()->multiplayer();
    next.object("menu").get<mainmenu>()->Play();
    EXPECT_EQ(next.engine().service<Network>().nickname(), "Bruce");
    EXPECT_EQ(next.count("pref", "key", "playerName"), 0);
}

TEST_F(MainMenu, ExistingNetworkNameIsKept) {
    // Set on the client and not in the prefs, so this covers a name the network already holds.
    network().set_nickname("Bruce");
    go_online();
    EXPECT_EQ(network().nickname(), "Bruce");
    EXPECT_TRUE(lobby().play2) << "a named player's lobby reconnects and refreshes too";
}

TEST_F(MainMenu, LinksOpenTheirSettingsAddresses) {
    Application& app = fx.engine().service<Application>();
    struct Case {
        void (mainmenu::*link)();
        bool amazon;
        const char* setting;
    };
    // moregames appears twice because amazon decides which of two settings it opens; the other
    // links are tried with the flag off.
    const Case cases[] = {
        {&mainmenu::rate, false, "store.page"},
        {&mainmenu::moregames, false, "store.publisher_search"},
        {&mainmenu::moregames, true, "store.second_store_search"},
        {&mainmenu::facebook, false, "maker.social_page"},
        {&mainmenu::youtube, false, "maker.video_page"},
        {&mainmenu::google, false, "maker.web_page"},
    };
    for (const Case& c : cases) {
        // Checked before the value is replaced, so a key missing from the game's own settings
        // fails here instead of being hidden by the test's value.
        ASSERT_FALSE(app.setting(c.setting).empty()) << c.setting;
        // Every key gets an address ending in its own name, so a link that opens another key's
        // setting fails the comparison.
        app.set_setting(c.setting, std::string("https://example.test/") + c.setting);
        fx.clear_trace();
        menu().amazon = c.amazon;
        (menu().*c.link)();
        const auto opened = fx.events("open_url");
        ASSERT_EQ(opened.size(), 1u) << c.setting;
        EXPECT_EQ(opened[0]["url"], std::string("https://example.test/") + c.setting);
    }
    fx.clear_trace();
    // Opens nothing and doesn't quit, which is checked before exit() because the quit request
    // would hide it.
    menu().google2();
    EXPECT_EQ(fx.count("open_url"), 0);
    EXPECT_FALSE(app.quit_requested());
    menu().exit();
    EXPECT_TRUE(app.quit_requested());
}

// The setting for a second-store build never reached the menu: MORE GAMES always opened
// the phone's default store.
TEST(MainMenuStore, TheSecondStoreSettingDecidesWhereMoreGamesLeads) {
    for (const bool second : {false, true}) {
        GameSetup setup;
        setup.settings.values["store.second_store"] = second ? "true" : "false";
        GameFixture fx(setup);
        fx.load("menu");
        fx.step();
        EXPECT_EQ(fx.object("menu").get<mainmenu>()->amazon, second);
        fx.object("menu").get<mainmenu>()->moregames();
        const auto opened = fx.events("open_url");
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0]["url"], setup.settings.get(second ? "store.second_store_search"
                                                              : "store.publisher_search"));
    }
}

}  // namespace
}  // namespace fintide::test
