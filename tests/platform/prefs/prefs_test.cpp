// The store's rules, held by every implementation of Prefs.
#include "platform/prefs/prefs.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>

#include "platform/prefs/deferred_prefs.h"
#include "platform/prefs/memory_prefs.h"
#include "platform/prefs/sqlite_prefs.h"
#include "platform/prefs/temp_dir.h"

namespace fintide {
namespace {

using namespace std::string_literals;

// Has nothing to reopen, so for this store the "after reopen" passes read the same object again.
class MemoryStore {
public:
    Prefs& prefs() { return m_prefs; }
    void reopen() {}

private:
    MemoryPrefs m_prefs;
};

// Reopening goes through the file: what a test reads after reopen() came from disk.
class SqliteStore {
public:
    // Valid only once reopen() has succeeded; until then the pointer is null.
    Prefs& prefs() { return *m_prefs; }
    void reopen() {
        // Closes the old store before the file is opened again, so two connections never overlap.
        // References taken from prefs() earlier dangle from here on.
        m_prefs.reset();
        auto opened = SqlitePrefs::open(m_dir / "prefs.sqlite");
        ASSERT_TRUE(opened.prefs) << opened.error;
        ASSERT_FALSE(opened.set_aside);
        m_prefs = std::move(opened.prefs);
    }

private:
    // Declared before m_prefs so it is destroyed after it: the store closes first, then its folder
    // is removed.
    test::TempDir m_dir;
    std::unique_ptr<SqlitePrefs> m_prefs;
};

// A first start's store: its writes are held in memory until the file is opened, which each
// reopen() does before the next store reads the file back.
class DeferredStore {
public:
    Prefs& prefs() { return *m_prefs; }
    void reopen() {
        std::string error;
        if (m_prefs) {
            ASSERT_TRUE(m_prefs->open(error)) << error;
            m_prefs.reset();
            m_prefs = std::make_unique<DeferredPrefs>(m_dir / "prefs.sqlite");
            ASSERT_TRUE(m_prefs->open(error)) << error;
        } else {
            m_prefs = std::make_unique<DeferredPrefs>(m_dir / "prefs.sqlite");
        }
    }

private:
    test::TempDir m_dir;
    std::unique_ptr<DeferredPrefs> m_prefs;
};

// Each test below runs once per store type, with a new Store for each test.
template <class Store>
class PrefsRules : public testing::Test {
protected:
    // An ASSERT inside reopen() only returns from reopen(); the wrapper passes the failure on, and
    // GoogleTest then skips the test body.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(store.reopen()); }
    Prefs& prefs() { return store.prefs(); }
    void reopen() { ASSERT_NO_FATAL_FAILURE(store.reopen()); }

    Store store;
};

using Stores = testing::Types<MemoryStore, SqliteStore, DeferredStore>;
TYPED_TEST_SUITE(PrefsRules, Stores);

// The fixture is a template base, so its members need this-> to be found.
TYPED_TEST(PrefsRules, AbsentKeyReadsDefaults) {
    Prefs& p = this->prefs();
    EXPECT_FALSE(p.has_key("level"));
    EXPECT_EQ(p.get_int("level"), 0);
    EXPECT_EQ(p.get_float("level"), 0.0f);
    EXPECT_EQ(p.get_string("level"), "");
    // Reads never create the key.
    EXPECT_FALSE(p.has_key("level"));
}

// Each write replaces value and type; a read of another type gives that type's default.
TYPED_TEST(PrefsRules, WriteReplacesTypeAndOtherTypesReadDefault) {
    // One write to the shared key, and what each of the three getters must return after it.
    struct Step {
        const char* label;
        void (*write)(Prefs&);
        int as_int;
        float as_float;
        std::string as_string;
    };
    // The order matters, as each step overwrites the one before. After the string "12" get_int
    // gives 0, not 12: text is not converted. After 2.5f the string is gone too.
    const Step steps[] = {
        {"int", [](Prefs& p) { p.set_int("k", 7); }, 7, 0.0f, ""},
        {"string", [](Prefs& p) { p.set_string("k", "12"); }, 0, 0.0f, "12"},
        {"float", [](Prefs& p) { p.set_float("k", 2.5f); }, 0, 2.5f, ""},
        {"int again", [](Prefs& p) { p.set_int("k", -3); }, -3, 0.0f, ""},
        {"float again", [](Prefs& p) { p.set_float("k", 1.0f); }, 0, 1.0f, ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        step.write(this->prefs());
        // The first pass reads straight after the write, the second after a reopen. The reopen
        // that ends the second pass gives the next step a newly opened store.
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass == 0 ? "at once" : "after reopen");
            // Fetched again in each pass because reopen() replaces the object behind the
            // reference.
            Prefs& p = this->prefs();
            EXPECT_TRUE(p.has_key("k"));
            EXPECT_EQ(p.get_int("k"), step.as_int);
            EXPECT_EQ(p.get_float("k"), step.as_float);
            EXPECT_EQ(p.get_string("k"), step.as_string);
            this->reopen();
        }
    }
}

TYPED_TEST(PrefsRules, KeysAreCaseSensitive) {
    Prefs& p = this->prefs();
    p.set_string("PlayerName", "Bruce");
    p.set_string("playerName", "lobby copy");
    p.set_int("LEVEL", 9);
    this->reopen();
    // A new reference: p belongs to the store that reopen() closed.
    Prefs& q = this->prefs();
    EXPECT_EQ(q.get_string("PlayerName"), "Bruce");
    EXPECT_EQ(q.get_string("playerName"), "lobby copy");
    EXPECT_FALSE(q.has_key("PLAYERNAME"));
    EXPECT_FALSE(q.has_key("level"));
    EXPECT_EQ(q.get_int("LEVEL"), 9);

    // Overwriting one spelling after a reopen must not touch the row of the other.
    q.set_string("playerName", "renamed");
    EXPECT_EQ(q.get_string("PlayerName"), "Bruce");
}

// Edge values and keys come back bit for bit, also from disk.
TYPED_TEST(PrefsRules, ValuesRoundTripExactly) {
    // The s suffix keeps the bytes after the NUL; a plain literal converted to std::string would
    // stop at "nul".
    const std::pair<std::string, int> ints[] = {
        {"min", INT_MIN}, {"max", INT_MAX}, {"zero", 0}, {"", 5}, {"nul\0key"s, 6}};
    const std::pair<std::string, float> floats[] = {
        {"neg zero", -0.0f},
        {"nan", std::numeric_limits<float>::quiet_NaN()},
        {"inf", std::numeric_limits<float>::infinity()},
        {"-inf", -std::numeric_limits<float>::infinity()},
        {"denorm", std::numeric_limits<float>::denorm_min()},
        {"max float", std::numeric_limits<float>::max()},
        {"tenth", 0.1f},
    };
    const std::pair<std::string, std::string> strings[] = {
        {"empty", ""},
        {"nul inside", "a\0b"s},
        {"cyrillic", "Привет, акула"},
        {"not utf-8", "\xff\xfe\x80"},
        {"long", std::string(100000, 'x')},
        {"Ключ", "unicode key"},
    };
    // Everything is written before anything is read, so an entry that overwrote another's key
    // would show up below.
    Prefs& p = this->prefs();
    for (const auto& [key, value] : ints)
        p.set_int(key, value);
    for (const auto& [key, value] : floats)
        p.set_float(key, value);
    for (const auto& [key, value] : strings)
        p.set_string(key, value);

    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "at once" : "after reopen");
        Prefs& q = this->prefs();
        for (const auto& [key, value] : ints)
            EXPECT_EQ(q.get_int(key), value) << key;
        for (const auto& [key, value] : floats) {
            // Compared as bits because == would fail for NaN, which never equals itself, and would
            // accept 0.0f where -0.0f was stored.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(q.get_float(key)),
                      std::bit_cast<std::uint32_t>(value))
                << key;
        }
        for (const auto& [key, value] : strings)
            EXPECT_EQ(q.get_string(key), value) << key;
        EXPECT_FALSE(q.has_key("nul"));  // the NUL is part of the key, not its end
        this->reopen();
    }
}

}  // namespace
}  // namespace fintide
