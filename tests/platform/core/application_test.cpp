/*
 * Checks that a stored setting reads back and that opening an address leaves an open_url event
 * carrying it in the engine's trace.
 */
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

}  // namespace
}  // namespace fintide
