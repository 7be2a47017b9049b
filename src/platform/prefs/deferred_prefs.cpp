#include "platform/prefs/deferred_prefs.h"

#include "platform/prefs/sqlite_prefs.h"

namespace fintide {

DeferredPrefs::DeferredPrefs(std::filesystem::path file, Wrap wrap)
    : m_file(std::move(file)), m_wrap(std::move(wrap)) {}

bool DeferredPrefs::put(Prefs& prefs, const std::string& key, const Value& value) {
    if (const int* i = std::get_if<int>(&value)) {
        return prefs.set_int(key, *i);
    }
    if (const float* f = std::get_if<float>(&value)) {
        return prefs.set_float(key, *f);
    }
    return prefs.set_string(key, std::get<std::string>(value));
}

bool DeferredPrefs::write(const std::string& key, Value value) {
    if (m_store) {
        return put(*m_store, key, value);
    }
    put(m_memory, key, value);
    m_pending.emplace_back(key, std::move(value));
    return true;
}

bool DeferredPrefs::open(std::string& error) {
    if (m_store) {
        return true;
    }
    SqlitePrefsOpen opened = SqlitePrefs::open(m_file);
    if (!opened.prefs) {
        error = opened.error;
        return false;
    }
    std::unique_ptr<Prefs> store = std::move(opened.prefs);
    if (m_wrap) {
        store = m_wrap(std::move(store));
    }
    bool copied = true;
    for (const auto& [key, value] : m_pending) {
        if (!put(*store, key, value)) {
            error = "\"" + key + "\" could not be written to " + m_file.string();
            copied = false;
        }
    }
    m_pending.clear();
    m_store = std::move(store);
    return copied;
}

}  // namespace fintide
