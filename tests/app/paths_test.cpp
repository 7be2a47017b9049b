#include "app/paths.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "support/game_fixture.h"

namespace fintide::test {
namespace {

namespace fs = std::filesystem;

// A full disk at start-up was called "not writable" and left the probe file behind. The probe
// is pointed at /dev/full, whose every write fails as a full disk's does.
TEST(DataFolder, AFullDiskIsCalledFullAndLeavesNoFile) {
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    ScratchDir dir;
    fs::create_symlink("/dev/full", dir.path() / ".write-test");
    const std::string problem = prepare_writable_dir(dir.path());
    EXPECT_NE(problem.find("the disk is full"), std::string::npos) << problem;
    EXPECT_EQ(problem.find("not writable"), std::string::npos) << problem;
    EXPECT_TRUE(fs::is_empty(dir.path()));

    EXPECT_EQ(prepare_writable_dir(dir.path() / "new" / "folder"), "");
    EXPECT_TRUE(fs::is_empty(dir.path() / "new" / "folder"));
}

}  // namespace
}  // namespace fintide::test
