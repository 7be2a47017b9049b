#include "platform/prefs/sqlite_prefs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "platform/prefs/full_disk.h"
#include "platform/prefs/temp_dir.h"
#include "support/log_capture.h"

namespace fintide {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::write_file;

// 2024-03-05 06:07:08 UTC: set-aside names are checked exactly.
const auto kNow = std::chrono::system_clock::time_point(std::chrono::seconds(1709618828));
constexpr const char* kStamp = "20240305T060708Z";

std::unique_ptr<SqlitePrefs> open_ok(const fs::path& path) {
    auto opened = SqlitePrefs::open(path, kNow);
    EXPECT_TRUE(opened.prefs) << opened.error;
    EXPECT_FALSE(opened.set_aside);
    return std::move(opened.prefs);
}

// A real store with enough entries to span several pages.
std::string make_store_bytes(const fs::path& path) {
    auto prefs = open_ok(path);
    for (int i = 0; i < 300; ++i) {
        prefs->set_string("key" + std::to_string(i), std::string(200, 'a' + i % 26));
    }
    prefs.reset();
    return read_file(path);
}

// Another program's database: one table "scores" with one row, made by SQLite with 512-byte
// pages. Listed as its non-zero runs.
std::string foreign_db_bytes() {
    const std::pair<std::size_t, const char*> runs[] = {
        {0, "53514c69746520666f726d617420330002000101004020200000000200000002"},
        {43, "0100000004"},
        {59, "01"},
        {95, "02002e63010d0000000101b70001b7"},
        {439,
         "470106171919016b7461626c6573636f72657373636f72657302435245415445205441424c452073636f"
         "72657320286e616d6520544558542c20706f696e747320494e5445474552290d0000000101f50001f5"},
        {1013, "0901031701736861726b2a"},
    };
    std::string bytes(1024, '\0');
    for (const auto& [offset, hex] : runs) {
        const std::string h = hex;
        for (std::size_t i = 0; i < h.size(); i += 2) {
            bytes[offset + i / 2] = static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
        }
    }
    return bytes;
}

struct BadFile {
    const char* label;
    std::function<std::string(const fs::path&)> make;  // writes the file, returns its bytes
    const char* wal = nullptr;                         // bytes of a -wal left beside it
};

TEST(SqlitePrefs, UnreadableFileIsSetAsideAndAFreshStoreStarts) {
    const BadFile cases[] = {
        {"garbage bytes",
         [](const fs::path& p) {
             write_file(p, std::string(3000, 'G'));
             return read_file(p);
         },
         "stale log bytes"},
        {"a few bytes",
         [](const fs::path& p) {
             write_file(p, "hi");
             return read_file(p);
         }},
        {"truncated store",
         [](const fs::path& p) {
             const std::string whole = make_store_bytes(p);
             write_file(p, whole.substr(0, whole.size() / 2));
             return read_file(p);
         }},
        {"another program's database",
         [](const fs::path& p) {
             write_file(p, foreign_db_bytes());
             return read_file(p);
         }},
        {"our table under another schema version",
         [](const fs::path& p) {
             std::string bytes = make_store_bytes(p);
             bytes[63] = 2;  // user_version, big-endian at offset 60
             write_file(p, bytes);
             return bytes;
         }},
    };
    for (const BadFile& bad : cases) {
        SCOPED_TRACE(bad.label);
        test::TempDir dir;
        const fs::path path = dir / "prefs.sqlite";
        const std::string original = bad.make(path);
        if (bad.wal) {
            write_file(dir / "prefs.sqlite-wal", bad.wal);
        }

        auto opened = SqlitePrefs::open(path, kNow);
        ASSERT_TRUE(opened.prefs) << opened.error;
        const fs::path aside = dir / (std::string("prefs.sqlite.corrupt-") + kStamp);
        ASSERT_EQ(opened.set_aside, aside);
        EXPECT_EQ(read_file(aside), original);
        if (bad.wal) {
            EXPECT_EQ(read_file(dir / (aside.filename().string() + "-wal")), bad.wal);
        }

        EXPECT_FALSE(opened.prefs->has_key("key1"));
        opened.prefs->set_int("level", 4);
        opened.prefs.reset();
        auto fresh = open_ok(path);
        ASSERT_TRUE(fresh);
        EXPECT_EQ(fresh->get_int("level"), 4);
    }
}

TEST(SqlitePrefs, SecondSetAsideInTheSameSecondKeepsTheFirst) {
    test::TempDir dir;
    const fs::path path = dir / "prefs.sqlite";
    write_file(path, std::string(600, '1'));
    ASSERT_TRUE(SqlitePrefs::open(path, kNow).prefs);
    write_file(path, std::string(600, '2'));
    auto opened = SqlitePrefs::open(path, kNow);
    ASSERT_TRUE(opened.prefs);
    const std::string first = (dir / "prefs.sqlite.corrupt-").string() + kStamp;
    EXPECT_EQ(opened.set_aside, fs::path(first + "-2"));
    EXPECT_EQ(read_file(first), std::string(600, '1'));
    EXPECT_EQ(read_file(first + "-2"), std::string(600, '2'));
}

// A place where no store can be created is an error naming the path, and nothing there is
// moved or deleted (works as root too: nothing can be created under a regular file).
TEST(SqlitePrefs, OpenFailsWhereNoStoreCanBeCreated) {
    test::TempDir dir;
    write_file(dir / "plain-file", "not a folder");
    fs::create_directory(dir / "a-folder");
    const fs::path cases[] = {
        dir / "plain-file" / "prefs.sqlite",
        dir / "missing-folder" / "prefs.sqlite",
        dir / "a-folder",
    };
    for (const fs::path& path : cases) {
        SCOPED_TRACE(path.string());
        auto opened = SqlitePrefs::open(path, kNow);
        EXPECT_FALSE(opened.prefs);
        EXPECT_FALSE(opened.set_aside);
        EXPECT_NE(opened.error.find(path.string()), std::string::npos) << opened.error;
        EXPECT_EQ(opened.error.find('\n'), std::string::npos);
    }
    EXPECT_EQ(read_file(dir / "plain-file"), "not a folder");
    EXPECT_TRUE(fs::is_directory(dir / "a-folder"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// A good store that cannot be written (read-only folder and file) is an error, not a corrupt
// file: it must stay where it is with its entries.
TEST(SqlitePrefs, GoodStoreInAReadOnlyFolderIsLeftAlone) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes to read-only folders anyway";
    }
    test::TempDir dir;
    const fs::path path = dir / "prefs.sqlite";
    open_ok(path)->set_int("level", 3);
    const std::string bytes = read_file(path);
    fs::permissions(path, fs::perms::owner_read);
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);

    auto opened = SqlitePrefs::open(path, kNow);
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_FALSE(opened.prefs);
    EXPECT_FALSE(opened.set_aside);
    EXPECT_NE(opened.error.find(path.string()), std::string::npos) << opened.error;
    EXPECT_EQ(read_file(path), bytes);
}

// A write on a full disk was still put in the cache: the game read back a level the file
// never held. Each kind of value, then a reopen to see what the file holds.
TEST(SqlitePrefs, AWriteOnAFullDiskFailsOnceLoggedAndLeavesTheValueAsStored) {
    test::TempDir dir;
    const fs::path path = dir / "prefs.sqlite";
    test::FullDisk disk;
    {
        auto prefs = open_ok(path);
        ASSERT_TRUE(prefs->set_int("level", 8));
        ASSERT_TRUE(prefs->set_float("SetQualityLevel", 0.5f));
        ASSERT_TRUE(prefs->set_string("playerName", "SHARK 7"));
        disk.fill();
        test::LogCapture log;
        EXPECT_FALSE(prefs->set_int("level", 36));
        EXPECT_FALSE(prefs->set_float("SetQualityLevel", 1.0f));
        EXPECT_FALSE(prefs->set_string("playerName", "SHARK 99"));
        EXPECT_FALSE(prefs->set_int("new key", 1));
        EXPECT_EQ(prefs->get_int("level"), 8);
        EXPECT_FLOAT_EQ(prefs->get_float("SetQualityLevel"), 0.5f);
        EXPECT_EQ(prefs->get_string("playerName"), "SHARK 7");
        EXPECT_FALSE(prefs->has_key("new key"));
        EXPECT_EQ(log.size(), 4u) << log.str();
        EXPECT_TRUE(log.contains("cannot store \"level\"")) << log.str();
        disk.free_space();
        EXPECT_TRUE(prefs->set_int("level", 9));  // room again: writing goes on
    }
    auto reopened = open_ok(path);
    EXPECT_EQ(reopened->get_int("level"), 9);
    EXPECT_EQ(reopened->get_string("playerName"), "SHARK 7");
    EXPECT_FALSE(reopened->has_key("new key"));
}

// Starting on a full disk left a half-made store behind and said nothing of the disk.
TEST(SqlitePrefs, OpeningANewStoreOnAFullDiskSaysSoAndLeavesNoFile) {
    test::TempDir dir;
    test::FullDisk disk;
    disk.fill();
    auto opened = SqlitePrefs::open(dir / "prefs.sqlite", kNow);
    EXPECT_FALSE(opened.prefs);
    EXPECT_NE(opened.error.find("full"), std::string::npos) << opened.error;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 0);

    // A store already there is the player's: a full disk never removes it.
    disk.free_space();
    open_ok(dir / "prefs.sqlite")->set_int("level", 4);
    disk.fill();
    auto again = SqlitePrefs::open(dir / "prefs.sqlite", kNow);
    disk.free_space();
    if (again.prefs) {
        EXPECT_EQ(again.prefs->get_int("level"), 4);
    } else {
        EXPECT_NE(again.error.find("full"), std::string::npos) << again.error;
    }
    EXPECT_EQ(open_ok(dir / "prefs.sqlite")->get_int("level"), 4);
}

}  // namespace
}  // namespace fintide
