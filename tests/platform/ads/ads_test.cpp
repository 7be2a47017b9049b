#include "platform/ads/ads.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/engine.h"
#include "platform/gui/gui_test_support.h"

namespace fintide {
namespace {

class AdsTest : public ::testing::Test {
protected:
    Engine engine;
    Ads ads{engine};
    std::vector<nlohmann::json> adverts;

    void SetUp() override {
        engine.trace().add_sink([this](const nlohmann::json& line) {
            if (line["event"] == "advert") {
                adverts.push_back(line);
            }
        });
    }
};

TEST_F(AdsTest, EveryShowIsTracedAndCounted) {
    ads.network0_initialize();
    ads.network0_preload_fullscreen();
    ads.network0_show_fullscreen();
    ads.network1_initialize("1234567");
    EXPECT_TRUE(ads.network1_ready());
    ads.network1_show();
    ads.network2_cache_fullscreen("");
    ads.network2_show_fullscreen("");
    ads.network2_show_fullscreen("level_end");
    ASSERT_EQ(adverts.size(), 4u);
    EXPECT_EQ(ads.shown_count(), 4);
    const std::vector<int> networks = {0, 1, 2, 2};
    for (std::size_t i = 0; i < adverts.size(); ++i) {
        EXPECT_EQ(adverts[i]["network"], networks[i]) << i;
        EXPECT_TRUE(adverts[i]["placement"].is_string()) << i;
    }
    EXPECT_EQ(adverts[2]["placement"], "default");
    EXPECT_EQ(adverts[3]["placement"], "level_end");
}

// The house card is always at hand, so nothing is lost to a show that comes before its load.
TEST_F(AdsTest, ShowsBeforeAnyLoadStillShow) {
    ads.network0_show_fullscreen();
    ads.network1_show();
    ads.network2_show_fullscreen("");
    EXPECT_EQ(ads.shown_count(), 3);
    EXPECT_EQ(adverts.size(), 3u);
    EXPECT_FALSE(ads.network1_ready());
}

TEST_F(AdsTest, CardOpensOnlyWhenPresentedAndStaysUntilClosed) {
    ads.network1_show();
    EXPECT_FALSE(ads.card_open());  // headless: recorded only
    EXPECT_EQ(adverts.back()["card"], false);

    ads.present_cards = true;
    ads.network2_show_fullscreen("");
    EXPECT_TRUE(ads.card_open());
    EXPECT_EQ(adverts.back()["card"], true);
    EXPECT_EQ(ads.card_network(), 2);
    engine.step(0.02f);
    engine.step(0.02f);
    EXPECT_TRUE(ads.card_open());
    ads.close_card();
    EXPECT_FALSE(ads.card_open());
}

}  // namespace
}  // namespace fintide

namespace fintide {
namespace {

using AdCard = test::GuiFixture;

// The card lies above the lobby and the room's screens: a click on it is not a click on the
// button under it, and once it is closed the GUI takes clicks again.
TEST_F(AdCard, TheOpenCardKeepsClicksFromTheGuiUnderIt) {
    Ads& ads = engine.add_service(std::make_unique<Ads>(engine));
    ads.present_cards = true;
    int fired = 0;
    script.draw = [&] { fired += gui.button({100, 100, 200, 40}, "JOIN") ? 1 : 0; };
    frames();
    ads.network0_show_fullscreen();
    ASSERT_TRUE(ads.card_open());
    click({150, 120});
    EXPECT_EQ(fired, 0);
    ads.close_card();
    click({150, 120});
    EXPECT_EQ(fired, 1);
}

}  // namespace
}  // namespace fintide

#include "platform/input/input.h"

namespace fintide {
namespace {

// A player without a mouse closes the card from the keyboard or the gamepad (A arrives as
// space); other keys leave it open.
TEST(AdCardKeys, EscapeReturnAndTheGamepadCloseIt) {
    const std::pair<const char*, bool> cases[] = {
        {"escape", true}, {"return", true}, {"space", true}, {"a", false}, {"tab", false}};
    for (const auto& [key, closes] : cases) {
        Engine engine;
        Input& input = engine.add_service(std::make_unique<Input>());
        Ads& ads = engine.add_service(std::make_unique<Ads>(engine));
        ads.present_cards = true;
        ads.network0_show_fullscreen();
        engine.step(0.02f);
        input.press(key);
        engine.step(0.02f);
        input.release(key);
        EXPECT_EQ(ads.card_open(), !closes) << key;
    }
}

}  // namespace
}  // namespace fintide
