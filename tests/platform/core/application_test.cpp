#include "platform/core/application.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/engine.h"

namespace fintide {
namespace {

TEST(Application, SettingsAndOpenedAddresses) {
    Engine engine;
    std::vector<nlohmann::json> opened;
    // Added before open_url is called, and filtered by event so that other trace lines cannot
    // upset the count below.
    engine.trace().add_sink([&](const nlohmann::json& line) {
        if (line["event"] == "open_url") {
            opened.push_back(line);
        }
    });
    Application app(engine);
    EXPECT_EQ(app.setting("store.page"), "");
    app.set_setting("store.page", "https://example.com/fintide");
    EXPECT_EQ(app.setting("store.page"), "https://example.com/fintide");

    app.open_url(app.setting("store.page"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]["url"], "https://example.com/fintide");
}

// A back end that records what it was asked to show.
struct RecordingApplication : Application {
    using Application::Application;
    std::vector<std::string> launched;
    void launch_url(const std::string& url) override { launched.push_back(url); }
};

TEST(Application, BackEndsShowOnlyAddressesThePolicyAllowsAndEveryOneIsTraced) {
    Engine engine;
    int traced = 0;
    engine.trace().add_sink(
        [&](const nlohmann::json& line) { traced += line["event"] == "open_url"; });
    RecordingApplication app(engine);
    app.open_url("https://example.com/fintide");
    app.open_url("file:///etc/passwd");
    app.open_url("--help");
    EXPECT_EQ(app.launched, std::vector<std::string>{"https://example.com/fintide"});
    EXPECT_EQ(traced, 3);
}

}  // namespace
}  // namespace fintide
