#include "platform/prefs/traced_prefs.h"

#include <gtest/gtest.h>

#include "platform/prefs/full_disk.h"
#include "platform/prefs/sqlite_prefs.h"
#include "platform/prefs/temp_dir.h"

namespace fintide {
namespace {

// On a full disk the trace said "level 36" while the store held 8: a pref line must be a
// value on disk.
TEST(TracedPrefs, TracesOnlyTheWritesThatWereStored) {
    test::TempDir dir;
    test::FullDisk disk;
    auto opened = SqlitePrefs::open(dir / "prefs.sqlite");
    ASSERT_TRUE(opened.prefs) << opened.error;
    Trace trace;
    std::vector<nlohmann::json> lines;
    trace.add_sink([&](const nlohmann::json& line) { lines.push_back(line); });
    TracedPrefs prefs(std::move(opened.prefs), trace);

    EXPECT_TRUE(prefs.set_int("level", 8));
    disk.fill();
    EXPECT_FALSE(prefs.set_int("level", 36));
    EXPECT_FALSE(prefs.set_float("SetQualityLevel", 1.0f));
    EXPECT_FALSE(prefs.set_string("playerName", "SHARK 9"));
    disk.free_space();
    EXPECT_TRUE(prefs.set_string("playerName", "SHARK 9"));

    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["key"], "level");
    EXPECT_EQ(lines[0]["value"], 8);
    EXPECT_EQ(lines[1]["key"], "playerName");
    EXPECT_EQ(prefs.get_int("level"), 8);
}

}  // namespace
}  // namespace fintide
