#include <gtest/gtest.h>

#include "frontend/AdsNetwork0.h"
#include "frontend/AdsNetwork1.h"
#include "frontend/AdsNetwork2.h"
#include "match/online_room.h"
#include "platform/ads/ads.h"
#include "platform/gui/widgets.h"
#include "platform/prefs/prefs.h"
#include "shark/zralok.h"
#include "support/game_fixture.h"

namespace fintide::test {
namespace {

// A failed assertion returns from this helper only; the calling test carries on with its next
// line.
void press(GameFixture& game, const std::string& button) {
    ASSERT_TRUE(game.object(button).get<Button>()->press()) << button;
}

// Leaves so little hlad that the shark dies by itself; the limit of 200 makes a shark that stays
// alive fail the test instead of looping on.
void starve_soon(GameFixture& game) {
    game.shark().hlad = 1.0f;
    ASSERT_TRUE(game.step_until([&] { return game.shark().dead; }, 200));
}

TEST(AdvertRotation, AFreshInstallServesTheNetworksInTurnAcrossScenes) {
    GameFixture game;
    for (int scene = 0; scene < 4; ++scene) {
        game.load("Hra");
        game.step();
    }
    // Each scene shows the index that the one before it stored: 0 stores 1, 1 stores 2, 2 stores
    // 0, and the fourth scene starts the round again.
    EXPECT_EQ(game.adverts(), (std::vector<int>{0, 1, 2, 0}));
    EXPECT_EQ(game.pref_writes("ad"), (std::vector<int>{1, 2, 0, 1}));
}

TEST(AdvertRotation, PausingWithinFiveSecondsRequestsNothingAndLaterPausesNeither) {
    GameFixture game;
    game.load("Hra");
    game.run_for(1.0);
    press(game, "pause");  // the set-up request still blocks
    press(game, "resume");
    // After these 10 s the time limit has run out, so it can't be what silences the second pause.
    game.run_for(10.0);
    press(game, "pause");  // only the first pause asks
    press(game, "resume");
    EXPECT_EQ(game.adverts(), std::vector<int>{0});
    EXPECT_EQ(game.prefs().get_int("ad"), 1);
}

TEST(AdvertRotation, TheFirstPauseLaterAndStarvingLaterStillServeTheNextNetworks) {
    GameFixture game;
    game.load("Hra");
    // Longer than 5 s, so the set-up's request no longer blocks the first pause.
    game.run_for(6.0);
    press(game, "pause");
    EXPECT_EQ(game.adverts(), (std::vector<int>{0, 1}));
    game.run_for(3.0);
    press(game, "resume");
    press(game, "pause");
    press(game, "resume");
    game.run_for(5.5);  // the pause's request is more than 5 s of game time old
    starve_soon(game);
    EXPECT_EQ(game.adverts(), (std::vector<int>{0, 1, 2}));
    // Set-up served 0, the pause 1 and the starving 2, which wraps the stored index to 0.
    EXPECT_EQ(game.prefs().get_int("ad"), 0);
}

TEST(AdvertRotation, AGamePausedRightAfterARequestKeepsItBlocking) {
    GameFixture game;
    game.load("Hra");
    game.run_for(6.0);
    press(game, "pause");  // a request at 6 s of game time
    game.run_for(30.0);    // paused: the 5 s do not pass
    press(game, "resume");
    starve_soon(game);  // about 2 s of game time later
    EXPECT_EQ(game.adverts(), (std::vector<int>{0, 1}));
    EXPECT_EQ(game.prefs().get_int("ad"), 2);
}

TEST(AdvertRotation, StarvingWithinFiveSecondsOfARequestShowsNone) {
    GameFixture game;
    game.load("Hra");
    game.step();
    starve_soon(game);
    // Guards the test's premise: had the shark died later than 5 s, a single advert would say
    // nothing about the time limit.
    EXPECT_LT(game.engine().game_time(), 5.0);
    EXPECT_EQ(game.adverts(), std::vector<int>{0});
    EXPECT_EQ(game.prefs().get_int("ad"), 1);
}

// The index found in the prefs at the start, and the one expected to be written after the first
// request.
struct StoredIndex {
    int stored;
    int written;
};

// GoogleTest finds this by the argument's type, so it must stay in the same namespace as
// StoredIndex; without it a failing case prints as raw bytes.
void PrintTo(const StoredIndex& c, std::ostream* out) {
    *out << "ad " << c.stored;
}

class AdvertStoredOutOfRange : public testing::TestWithParam<StoredIndex> {};

TEST_P(AdvertStoredOutOfRange, ShowsNothingAndStoresTheNextIndex) {
    GameFixture game(StoredInts{{"ad", GetParam().stored}});
    game.load("Hra");
    game.step();
    EXPECT_TRUE(game.adverts().empty());
    EXPECT_EQ(game.pref_writes("ad"), std::vector<int>{GetParam().written});
}

// Above the range the next index is 0 at once; below it the index counts up towards 0.
INSTANTIATE_TEST_SUITE_P(Indexes, AdvertStoredOutOfRange,
                         testing::Values(StoredIndex{3, 0}, StoredIndex{7, 0}, StoredIndex{-1, 0},
                                         StoredIndex{-5, -4}));

// The first scene shows nothing and turns 9 into 0; the second serves 0, so two loads give one
// advert.
TEST(AdvertRotation, AfterAnOutOfRangeIndexTheNextSceneServesNetworkZero) {
    GameFixture game(StoredInts{{"ad", 9}});
    game.load("Hra");
    game.step();
    game.load("Hra");
    game.step();
    EXPECT_EQ(game.adverts(), std::vector<int>{0});
}

TEST(AdvertRotation, AMissingCarrierShowsNothingButTheRotationMovesOn) {
    GameFixture game;
    game.load("Hra");
    // Has to come between the load and the first step, since the set-up in that step already makes
    // the request.
    game.shark().reklamy = {};  // before its set-up
    game.step();
    EXPECT_TRUE(game.adverts().empty());
    EXPECT_EQ(game.prefs().get_int("ad"), 1);
}

TEST(AdvertRotation, OnlineTheCarriersAreFoundByTheirTags) {
    // With "single" at 0 the shark is set up for online play; starting "ad" at 2 covers the last
    // carrier and the wrap to 0 in one request.
    GameFixture game(StoredInts{{"single", 0}, {"ad", 2}});
    // The online map's pieces that matter here: the carriers, tagged, and a shark whose
    // carrier slots the scene leaves empty.
    game.engine().scenes().add("online sea", [](Engine& e) {
        e.create_object("n0").set_tag("adsnet0");
        e.find("n0")->add<AdsNetwork0>();
        e.create_object("n1").set_tag("adsnet1");
        e.find("n1")->add<AdsNetwork1>();
        e.create_object("n2").set_tag("adsnet2");
        e.find("n2")->add<AdsNetwork2>();
        Object& shark = e.create_object("shark");
        shark.set_tag("Shark");
        shark.add<zralok>();
    });
    game.load("online sea");
    game.step();
    EXPECT_EQ(game.adverts(), std::vector<int>{2});
    EXPECT_EQ(game.prefs().get_int("ad"), 0);
}

// Where cards are presented (the window, the browser), an online beach's set-up request still
// turns the rotation, but no card opens over the room: the round does not wait for it, and the
// card would hold the shark's controls while the others hunt on.
TEST(AdvertRotation, OnlineTheRequestOpensNoCardOverTheRoom) {
    std::vector<nlohmann::json> adverts;  // before the room: its games trace as they go
    OnlineRoom room(2);
    for (auto& g : room.games) {
        g->engine.service<Ads>().present_cards = true;
        g->prefs->set_int("ad", 1);
        g->engine.trace().add_sink([&adverts](const nlohmann::json& line) {
            if (line["event"] == "advert") {
                adverts.push_back(line);
            }
        });
    }
    room.meet_as_sharks(60);
    ASSERT_EQ(adverts.size(), 2u);  // each shark's set-up asked once
    for (const auto& line : adverts) {
        EXPECT_EQ(line["network"], 1);
        EXPECT_EQ(line["card"], false);
    }
    for (auto& g : room.games) {
        ASSERT_NE(g->own_avatar<zralok>(), nullptr);
        EXPECT_FALSE(g->engine.service<Ads>().card_open());
        EXPECT_EQ(g->prefs->get_int("ad"), 2);
    }
}

// ---- the three networks' behaviours ---------------------------------------------------

class AdsNetworks : public testing::Test {
protected:
    AdsNetworks() { game.load("menu"); }
    template <class T>
    T& carrier() {
        // Every call makes another object of the same name, so only the returned references tell
        // the carriers apart.
        return game.engine().create_object("carrier").add<T>();
    }
    GameFixture game;
};

TEST_F(AdsNetworks, EachShowOperationShowsItsOwnNetwork) {
    auto& n0 = carrier<AdsNetwork0>();
    auto& n1 = carrier<AdsNetwork1>();
    auto& n2 = carrier<AdsNetwork2>();
    n1.AdsGameId = "1234567";
    game.step();  // their set-up
    n0.showAddFullScreen();
    n1.ShowAd();
    n2.ShowCachedAd();
    EXPECT_EQ(game.adverts(), (std::vector<int>{0, 1, 2}));
}

TEST_F(AdsNetworks, NetworkOneShowsNothingBeforeItIsInitialised) {
    auto& n1 = carrier<AdsNetwork1>();
    n1.ShowAd();  // before its set-up: no advert ready
    EXPECT_TRUE(game.adverts().empty());
    game.step();
    EXPECT_TRUE(game.engine().service<Ads>().network1_initialized());
    // One entry in the list after this call shows that the earlier ShowAd was dropped, not kept
    // until the set-up was done.
    n1.ShowAd();
    EXPECT_EQ(game.adverts(), std::vector<int>{1});
}

TEST_F(AdsNetworks, ShowOperationsAreReachableByName) {
    Object& o = game.engine().create_object("carrier");
    o.add<AdsNetwork0>();
    o.add<AdsNetwork1>();
    o.add<AdsNetwork2>();
    game.step();
    // Each name is sent to the whole object, yet each network shows once, so no two of these
    // behaviours answer to the same name.
    for (const char* op : {"showAddFullScreen", "ShowAd", "ShowCachedAd"}) {
        o.send_message(op);
    }
    EXPECT_EQ(game.adverts(), (std::vector<int>{0, 1, 2}));
}

}  // namespace
}  // namespace fintide::test
