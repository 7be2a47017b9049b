/*
 * Keeps preferences in one map of typed values, where the typed getters share a single lookup and
 * the setters overwrite whatever the key held.
 */
#include "platform/prefs/memory_prefs.h"

#include "platform/core/log.h"

namespace fintide {

namespace {
template <class T>
constexpr const char* type_name() {
    if constexpr (std::is_same_v<T, int>) {
        return "int";
    } else if constexpr (std::is_same_v<T, float>) {
        return "float";
    } else {
        return "string";
    }
}
}  // namespace

// A missing key and a key of another type both give T{}: 0, 0.0f or an empty string. Values are
// never converted, so after set_int("a", 3), get_float("a") returns 0 and not 3.
template <class T>
T MemoryPrefs::get(const std::string& key) const {
    const auto found = m_values.find(key);
    if (found == m_values.end()) {
        return T{};
    }
    if (const T* value = std::get_if<T>(&found->second)) {
        return *value;
    }
    // The game reads with the defaults on purpose; a mismatch is worth a debug line only.
    log::debug("prefs: \"{}\" holds another type, read as {} gives the default", key,
               type_name<T>());
    return T{};
}

int MemoryPrefs::get_int(const std::string& key) const {
    return get<int>(key);
}
float MemoryPrefs::get_float(const std::string& key) const {
    return get<float>(key);
}
std::string MemoryPrefs::get_string(const std::string& key) const {
    return get<std::string>(key);
}
// Ignores the stored type, so it can be true while a getter of another type returns the default.
bool MemoryPrefs::has_key(const std::string& key) const {
    return m_values.contains(key);
}

// Replaces the old value together with its type.
bool MemoryPrefs::set_int(const std::string& key, int value) {
    m_values[key] = value;
    return true;
}
bool MemoryPrefs::set_float(const std::string& key, float value) {
    m_values[key] = value;
    return true;
}
bool MemoryPrefs::set_string(const std::string& key, const std::string& value) {
    m_values[key] = value;
    return true;
}

}  // namespace fintide
