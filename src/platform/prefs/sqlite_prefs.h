#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/prefs/memory_prefs.h"
#include "platform/prefs/prefs.h"

struct sqlite3;
struct sqlite3_stmt;

namespace fintide {

class SqlitePrefs;

struct SqlitePrefsOpen {
    std::unique_ptr<SqlitePrefs> prefs;  // null when the store could not be opened
    std::string error;                   // one line naming the path, when prefs is null
    // Where an unreadable file found at open was moved before a fresh store was started.
    std::optional<std::filesystem::path> set_aside;
};

// Stored preferences in an SQLite file. Reads are answered from a cache loaded at open, so
// they cost no I/O; each write is its own transaction and is on disk when it returns.
// Not thread-safe; one open store per file and process.
class SqlitePrefs final : public Prefs {
public:
    // Opens or creates the store at `path` (the folder must exist). A file that is not a
    // database, fails its integrity check or holds another schema is renamed to
    // "<path>.corrupt-<now as UTC>" and a fresh store is started. Fails only when no store can
    // be opened or created there (missing or unwritable folder, full disk, I/O errors); a
    // store it began to create then is removed again.
    static SqlitePrefsOpen open(
        const std::filesystem::path& path,
        std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

    ~SqlitePrefs() override;
    SqlitePrefs(const SqlitePrefs&) = delete;
    SqlitePrefs& operator=(const SqlitePrefs&) = delete;

    int get_int(const std::string& key) const override { return m_cache.get_int(key); }
    float get_float(const std::string& key) const override { return m_cache.get_float(key); }
    std::string get_string(const std::string& key) const override {
        return m_cache.get_string(key);
    }
    bool has_key(const std::string& key) const override { return m_cache.has_key(key); }

    // A write that fails on disk (disk full, I/O error) is logged as an error, returns false
    // and leaves the cache as it was, so reads keep telling what the file holds.
    bool set_int(const std::string& key, int value) override;
    bool set_float(const std::string& key, float value) override;
    bool set_string(const std::string& key, const std::string& value) override;

    const std::filesystem::path& path() const { return m_path; }

private:
    SqlitePrefs(std::filesystem::path path, sqlite3* db, sqlite3_stmt* upsert);

    enum class Kind : std::uint8_t;
    bool write(const std::string& key, Kind kind, long long number, const std::string* text);

    std::filesystem::path m_path;
    sqlite3* m_db;
    sqlite3_stmt* m_upsert;
    MemoryPrefs m_cache;
};

}  // namespace fintide
