#include "platform/prefs/sqlite_prefs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <bit>
#include <climits>
#include <cstring>
#include <ctime>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/core/log.h"

namespace fintide {

namespace fs = std::filesystem;

// Floats are stored as their 32-bit pattern: SQLite turns a bound NaN into NULL and may fold
// -0.0 into 0, and the bit pattern round-trips every value exactly.
enum class SqlitePrefs::Kind : std::uint8_t { int_value = 0, float_value = 1, string_value = 2 };

namespace {

constexpr int kApplicationId = 0x46545046;  // "FTPF": marks the file as ours
constexpr int kSchemaVersion = 1;
// Kept on one line: the schema check compares it with the text SQLite stores.
constexpr const char* kCreateTable =
    "CREATE TABLE prefs (key BLOB PRIMARY KEY NOT NULL, "
    "kind INTEGER NOT NULL CHECK (kind IN (0, 1, 2)), "
    "value NOT NULL CHECK (typeof(value) = CASE kind WHEN 2 THEN 'blob' ELSE 'integer' END)) "
    "WITHOUT ROWID";

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// Why an open attempt stopped. A bad file is set aside; anything else is the environment's
// fault (folder, permissions, disk, a lock) and must leave the file alone.
struct Failure {
    bool bad_file = false;
    std::string message;
};

bool is_bad_file(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

Failure failure(sqlite3* db, int rc, const char* doing) {
    return Failure{is_bad_file(rc), std::string(doing) + ": " + sqlite3_errmsg(db)};
}

// Runs one statement, bound to nothing, and hands each row to `row`.
template <class Row>
std::optional<Failure> query(sqlite3* db, const char* sql, Row&& row) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    Stmt stmt(raw);
    if (rc != SQLITE_OK) {
        return failure(db, rc, sql);
    }
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        row(stmt.get());
    }
    if (rc != SQLITE_DONE) {
        return failure(db, rc, sql);
    }
    return std::nullopt;
}

std::optional<Failure> exec(sqlite3* db, const char* sql) {
    return query(db, sql, [](sqlite3_stmt*) {});
}

std::string column_text(sqlite3_stmt* stmt, int column) {
    const auto* text = sqlite3_column_text(stmt, column);
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

std::string column_bytes(sqlite3_stmt* stmt, int column) {
    const void* bytes = sqlite3_column_blob(stmt, column);
    const int size = sqlite3_column_bytes(stmt, column);
    return bytes ? std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size))
                 : std::string();
}

// A new file, or a rename, is only durable once its folder's entry is.
void sync_directory(const fs::path& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    ::fsync(fd);
    ::close(fd);
}

fs::path with_suffix(const fs::path& path, const std::string& suffix) {
    fs::path out = path;
    out += suffix;
    return out;
}

std::string utc_stamp(std::chrono::system_clock::time_point now) {
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
    return text;
}

constexpr const char* kSidecars[] = {"-wal", "-journal"};

// Moves the file and its journal aside under one new name; the shared-memory index is only a
// cache of the log and is removed. Returns the new path of the file.
std::optional<fs::path> set_aside(const fs::path& path, std::chrono::system_clock::time_point now,
                                  std::string& error) {
    const std::string base = path.string() + ".corrupt-" + utc_stamp(now);
    fs::path target;
    for (int n = 1; n < 100 && target.empty(); ++n) {
        fs::path candidate = n == 1 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
        std::error_code ec;
        bool taken = fs::exists(candidate, ec);
        for (const char* sidecar : kSidecars) {
            taken = taken || fs::exists(with_suffix(candidate, sidecar), ec);
        }
        if (!taken) {
            target = std::move(candidate);
        }
    }
    if (target.empty()) {
        error = "no free name beside " + path.string() + " to move it aside";
        return std::nullopt;
    }
    std::error_code ec;
    fs::rename(path, target, ec);
    if (ec) {
        error = "cannot move " + path.string() + " aside: " + ec.message();
        return std::nullopt;
    }
    for (const char* sidecar : kSidecars) {
        const fs::path from = with_suffix(path, sidecar);
        if (fs::exists(from, ec)) {
            fs::rename(from, with_suffix(target, sidecar), ec);
            if (ec) {
                error = "cannot move " + from.string() + " aside: " + ec.message();
                return std::nullopt;
            }
        }
    }
    fs::remove(with_suffix(path, "-shm"), ec);
    sync_directory(path.parent_path());
    return target;
}

// Removes a store that an open attempt created and could not finish, with its log and index.
void remove_new_store(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
    for (const char* sidecar : {"-wal", "-journal", "-shm"}) {
        fs::remove(with_suffix(path, sidecar), ec);
    }
}

// What an open attempt hands back when it succeeds.
struct Opened {
    Db db;
    Stmt upsert;
    MemoryPrefs values;
};

enum class Shape : std::uint8_t { empty, ours, foreign };

std::optional<Failure> check_shape(sqlite3* db, Shape& shape) {
    long long app_id = 0;
    long long version = 0;
    struct Object {
        std::string type, name, sql;
    };
    std::vector<Object> objects;
    if (auto f = query(db, "PRAGMA application_id",
                       [&](sqlite3_stmt* s) { app_id = sqlite3_column_int64(s, 0); })) {
        return f;
    }
    if (auto f = query(db, "PRAGMA user_version",
                       [&](sqlite3_stmt* s) { version = sqlite3_column_int64(s, 0); })) {
        return f;
    }
    if (auto f = query(db, "SELECT type, name, sql FROM sqlite_schema", [&](sqlite3_stmt* s) {
            objects.push_back({column_text(s, 0), column_text(s, 1), column_text(s, 2)});
        })) {
        return f;
    }
    if (app_id == 0 && version == 0 && objects.empty()) {
        shape = Shape::empty;
    } else if (app_id == kApplicationId && version == kSchemaVersion && objects.size() == 1 &&
               objects[0].type == "table" && objects[0].name == "prefs" &&
               objects[0].sql == kCreateTable) {
        shape = Shape::ours;
    } else {
        shape = Shape::foreign;
    }
    return std::nullopt;
}

std::optional<Failure> create_schema(sqlite3* db) {
    // One transaction: a crash leaves either an empty file or the whole schema.
    const std::string sql = std::string("BEGIN IMMEDIATE; ") + kCreateTable +
                            "; PRAGMA application_id = " + std::to_string(kApplicationId) +
                            "; PRAGMA user_version = " + std::to_string(kSchemaVersion) +
                            "; COMMIT;";
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        Failure f{is_bad_file(rc),
                  std::string("creating the store: ") + (message ? message : sqlite3_errstr(rc))};
        sqlite3_free(message);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return f;
    }
    return std::nullopt;
}

// Loads every entry. A row that breaks the schema's rules can only come from outside tools;
// it is skipped (and stays in the file until the key is written again).
std::optional<Failure> load(sqlite3* db, const fs::path& path, MemoryPrefs& values) {
    return query(db, "SELECT key, kind, value FROM prefs", [&](sqlite3_stmt* s) {
        const std::string key = column_bytes(s, 0);
        const long long kind = sqlite3_column_int64(s, 1);
        const int type = sqlite3_column_type(s, 2);
        const long long number = sqlite3_column_int64(s, 2);
        if (kind == 0 && type == SQLITE_INTEGER && number >= INT_MIN && number <= INT_MAX) {
            values.set_int(key, static_cast<int>(number));
        } else if (kind == 1 && type == SQLITE_INTEGER && number >= 0 && number <= UINT32_MAX) {
            values.set_float(key, std::bit_cast<float>(static_cast<std::uint32_t>(number)));
        } else if (kind == 2 && type == SQLITE_BLOB) {
            values.set_string(key, column_bytes(s, 2));
        } else {
            log::warn("prefs: skipping malformed entry \"{}\" in {}", key, path.string());
        }
    });
}

struct Attempt {
    std::optional<Opened> opened;
    Failure failure;
};

// SQLite discards a log beside a file it cannot read, so a file that is plainly not a
// database is caught before SQLite sees it, keeping both for the set-aside.
bool looks_like_foreign_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;  // missing, or unreadable: SQLite names the problem
    }
    char magic[16] = {};
    in.read(magic, sizeof magic);
    const auto got = in.gcount();
    return got > 0 && (got < 16 || std::memcmp(magic, "SQLite format 3", 16) != 0);
}

Attempt try_open(const fs::path& path) {
    Attempt out;
    if (looks_like_foreign_bytes(path)) {
        out.failure = {true, "not a database file"};
        return out;
    }
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK) {
        out.failure = {false, raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)};
        return out;
    }
    sqlite3_extended_result_codes(db.get(), 1);
    // Until the file is known good, closing must not fold its log into it: a file set aside
    // keeps the bytes it had.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Another process holding the file briefly (a second copy of the game) is waited for.
    sqlite3_busy_timeout(db.get(), 2000);

    std::vector<std::string> problems;
    if (auto f = query(db.get(), "PRAGMA quick_check",
                       [&](sqlite3_stmt* s) { problems.push_back(column_text(s, 0)); })) {
        out.failure = std::move(*f);
        return out;
    }
    if (problems.size() != 1 || problems[0] != "ok") {
        out.failure = {true, "integrity check: " + (problems.empty() ? "no answer" : problems[0])};
        return out;
    }
    Shape shape = Shape::foreign;
    if (auto f = check_shape(db.get(), shape)) {
        out.failure = std::move(*f);
        return out;
    }
    if (shape == Shape::foreign) {
        out.failure = {true, "not a preferences store of this game (unknown schema)"};
        return out;
    }

    // Write-ahead log with a sync at every commit: a returned write survives a crash or a
    // power cut, at the cost of one fsync per write and no rewrite of the main file.
    std::string mode;
    if (auto f = query(db.get(), "PRAGMA journal_mode = WAL",
                       [&](sqlite3_stmt* s) { mode = column_text(s, 0); })) {
        out.failure = std::move(*f);
        return out;
    }
    if (mode != "wal") {
        out.failure = {false, "cannot keep a write-ahead log (journal mode is " + mode + ")"};
        return out;
    }
    if (auto f = exec(db.get(), "PRAGMA synchronous = FULL")) {
        out.failure = std::move(*f);
        return out;
    }
    if (shape == Shape::empty) {
        if (auto f = create_schema(db.get())) {
            out.failure = std::move(*f);
            return out;
        }
        sync_directory(path.parent_path());
    }

    MemoryPrefs values;
    if (auto f = load(db.get(), path, values)) {
        out.failure = std::move(*f);
        return out;
    }
    sqlite3_stmt* upsert = nullptr;
    rc = sqlite3_prepare_v3(db.get(),
                            "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)",
                            -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
    Stmt upsert_stmt(upsert);
    if (rc != SQLITE_OK) {
        out.failure = failure(db.get(), rc, "preparing writes");
        return out;
    }
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    out.opened = Opened{std::move(db), std::move(upsert_stmt), std::move(values)};
    return out;
}

}  // namespace

SqlitePrefsOpen SqlitePrefs::open(const fs::path& path, std::chrono::system_clock::time_point now) {
    SqlitePrefsOpen result;
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::error_code ec;
        const bool existed = fs::exists(path, ec) || ec;
        Attempt tried = try_open(path);
        if (!tried.opened && !existed) {
            remove_new_store(path);  // begun here (on a full disk, say): leave nothing behind
        }
        if (tried.opened) {
            auto* prefs =
                new SqlitePrefs(path, tried.opened->db.release(), tried.opened->upsert.release());
            prefs->m_cache = std::move(tried.opened->values);
            result.prefs.reset(prefs);
            return result;
        }
        // A fresh file that is still unusable is the environment's fault: stop there.
        if (!tried.failure.bad_file || attempt == 1) {
            result.error =
                "cannot open the preferences store " + path.string() + ": " + tried.failure.message;
            return result;
        }
        std::string error;
        const auto moved = set_aside(path, now, error);
        if (!moved) {
            result.error = "cannot open the preferences store " + path.string() + " (" +
                           tried.failure.message + "): " + error;
            return result;
        }
        log::warn("prefs: {} is unreadable ({}); moved it to {} and started a fresh store",
                  path.string(), tried.failure.message, moved->string());
        result.set_aside = *moved;
    }
    return result;
}

SqlitePrefs::SqlitePrefs(fs::path path, sqlite3* db, sqlite3_stmt* upsert)
    : m_path(std::move(path)), m_db(db), m_upsert(upsert) {}

SqlitePrefs::~SqlitePrefs() {
    sqlite3_finalize(m_upsert);
    // The last connection to close folds the log back into the file and removes it.
    sqlite3_close_v2(m_db);
}

bool SqlitePrefs::write(const std::string& key, Kind kind, long long number,
                        const std::string* text) {
    sqlite3_stmt* s = m_upsert;
    int rc = sqlite3_bind_blob64(s, 1, key.data(), key.size(), SQLITE_STATIC);
    if (rc == SQLITE_OK) {
        rc = sqlite3_bind_int(s, 2, static_cast<int>(kind));
    }
    if (rc == SQLITE_OK) {
        rc = text ? sqlite3_bind_blob64(s, 3, text->data(), text->size(), SQLITE_STATIC)
                  : sqlite3_bind_int64(s, 3, number);
    }
    // Autocommit: the statement is its own transaction, synced before step returns.
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(s);
    }
    const std::string message = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(m_db);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (rc != SQLITE_DONE) {
        log::error("prefs: cannot store \"{}\" in {}: {}", key, m_path.string(), message);
        return false;
    }
    return true;
}

bool SqlitePrefs::set_int(const std::string& key, int value) {
    if (!write(key, Kind::int_value, value, nullptr)) {
        return false;
    }
    return m_cache.set_int(key, value);
}

bool SqlitePrefs::set_float(const std::string& key, float value) {
    if (!write(key, Kind::float_value, std::bit_cast<std::uint32_t>(value), nullptr)) {
        return false;
    }
    return m_cache.set_float(key, value);
}

bool SqlitePrefs::set_string(const std::string& key, const std::string& value) {
    if (!write(key, Kind::string_value, 0, &value)) {
        return false;
    }
    return m_cache.set_string(key, value);
}

}  // namespace fintide
