// A first start's store, opened after the run began: what was written before reaches the file,
// and a file that cannot be made loses nothing the run holds.
#include "platform/prefs/deferred_prefs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/prefs/sqlite_prefs.h"
#include "platform/prefs/temp_dir.h"

namespace fintide {
namespace {

TEST(DeferredPrefs, OpenCopiesEarlierWritesInOrderAndLaterOnesGoThroughTheLayer) {
    test::TempDir dir;
    const auto file = dir / "prefs.sqlite";
    int layered_writes = 0;
    // Counts what reaches the layer over the file, as the browser's copy to its database does.
    class Counting final : public Prefs {
    public:
        Counting(std::unique_ptr<Prefs> inner, int& writes)
            : m_inner(std::move(inner)), m_writes(writes) {}
        int get_int(const std::string& k) const override { return m_inner->get_int(k); }
        float get_float(const std::string& k) const override { return m_inner->get_float(k); }
        std::string get_string(const std::string& k) const override {
            return m_inner->get_string(k);
        }
        bool has_key(const std::string& k) const override { return m_inner->has_key(k); }
        bool set_int(const std::string& k, int v) override {
            return ++m_writes, m_inner->set_int(k, v);
        }
        bool set_float(const std::string& k, float v) override {
            return ++m_writes, m_inner->set_float(k, v);
        }
        bool set_string(const std::string& k, const std::string& v) override {
            return ++m_writes, m_inner->set_string(k, v);
        }

    private:
        std::unique_ptr<Prefs> m_inner;
        int& m_writes;
    };
    DeferredPrefs prefs(file, [&](std::unique_ptr<Prefs> store) -> std::unique_ptr<Prefs> {
        return std::make_unique<Counting>(std::move(store), layered_writes);
    });

    EXPECT_TRUE(prefs.set_int("level", 1));
    EXPECT_TRUE(prefs.set_string("name", "fin"));
    EXPECT_TRUE(prefs.set_int("level", 4));  // the later write wins
    EXPECT_TRUE(prefs.set_float("quality", 0.5f));
    EXPECT_EQ(prefs.get_int("level"), 4);
    EXPECT_FALSE(std::filesystem::exists(file)) << "no file before open";

    std::string error;
    ASSERT_TRUE(prefs.open(error)) << error;
    EXPECT_EQ(layered_writes, 4);
    EXPECT_TRUE(prefs.set_int("score", 7));
    EXPECT_EQ(layered_writes, 5);
    EXPECT_EQ(prefs.get_int("score"), 7);

    auto reopened = SqlitePrefs::open(file);
    ASSERT_TRUE(reopened.prefs) << reopened.error;
    EXPECT_EQ(reopened.prefs->get_int("level"), 4);
    EXPECT_EQ(reopened.prefs->get_string("name"), "fin");
    EXPECT_EQ(reopened.prefs->get_float("quality"), 0.5f);
    EXPECT_EQ(reopened.prefs->get_int("score"), 7);
}

TEST(DeferredPrefs, AStoreThatCannotBeMadeKeepsTheValuesAndIsTriedAgain) {
    test::TempDir dir;
    const auto folder = dir / "data";  // not there yet
    DeferredPrefs prefs(folder / "prefs.sqlite");
    prefs.set_int("level", 3);

    std::string error;
    EXPECT_FALSE(prefs.open(error));
    EXPECT_NE(error.find("prefs.sqlite"), std::string::npos) << error;
    EXPECT_FALSE(prefs.opened());
    EXPECT_EQ(prefs.get_int("level"), 3);
    EXPECT_TRUE(prefs.set_int("level", 5));
    EXPECT_EQ(prefs.get_int("level"), 5);

    std::filesystem::create_directory(folder);
    error.clear();
    ASSERT_TRUE(prefs.open(error)) << error;
    auto reopened = SqlitePrefs::open(folder / "prefs.sqlite");
    ASSERT_TRUE(reopened.prefs) << reopened.error;
    EXPECT_EQ(reopened.prefs->get_int("level"), 5);
}

}  // namespace
}  // namespace fintide
