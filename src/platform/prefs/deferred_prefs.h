#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/prefs/memory_prefs.h"
#include "platform/prefs/prefs.h"

namespace fintide {

// A store whose file is opened later than it is first used: where there is no file yet,
// every value is the default, so the first moments of a run need no database. Writes made
// before open() live in memory and are copied into the file by it, in order; afterwards the
// file's store answers everything. A write is durable only once open() has copied it.
class DeferredPrefs final : public Prefs {
public:
    // The browser's layer over the opened file (copies to its database); unset, the file's
    // store as it is.
    using Wrap = std::function<std::unique_ptr<Prefs>(std::unique_ptr<Prefs>)>;
    explicit DeferredPrefs(std::filesystem::path file, Wrap wrap = {});

    // Opens (or creates) the file, as SqlitePrefs::open does, and writes what was written
    // meanwhile. False with `error` when no store can be opened there (the values then last as
    // long as this object, and a later call tries again), or when the file's store refused
    // one of them (a full disk: the file is used from then on, without it).
    bool open(std::string& error);
    bool opened() const { return m_store != nullptr; }

    int get_int(const std::string& key) const override { return reads().get_int(key); }
    float get_float(const std::string& key) const override { return reads().get_float(key); }
    std::string get_string(const std::string& key) const override {
        return reads().get_string(key);
    }
    bool has_key(const std::string& key) const override { return reads().has_key(key); }

    bool set_int(const std::string& key, int value) override { return write(key, value); }
    bool set_float(const std::string& key, float value) override { return write(key, value); }
    bool set_string(const std::string& key, const std::string& value) override {
        return write(key, value);
    }

private:
    using Value = std::variant<int, float, std::string>;
    const Prefs& reads() const {
        if (m_store) {
            return *m_store;
        }
        return m_memory;
    }
    bool write(const std::string& key, Value value);
    static bool put(Prefs& prefs, const std::string& key, const Value& value);

    std::filesystem::path m_file;
    Wrap m_wrap;
    MemoryPrefs m_memory;
    std::vector<std::pair<std::string, Value>> m_pending;  // in the order they were written
    std::unique_ptr<Prefs> m_store;
};

}  // namespace fintide
