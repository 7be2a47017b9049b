#pragma once

#include <string>
#include <unordered_map>
#include <variant>

#include "platform/prefs/prefs.h"

namespace fintide {

// Stored preferences that live only as long as the object: for tests and for headless runs
// that must not touch the player's data. Also the read cache of SqlitePrefs, so both stores
// answer reads by the same rules.
class MemoryPrefs final : public Prefs {
public:
    int get_int(const std::string& key) const override;
    float get_float(const std::string& key) const override;
    std::string get_string(const std::string& key) const override;
    bool has_key(const std::string& key) const override;

    bool set_int(const std::string& key, int value) override;
    bool set_float(const std::string& key, float value) override;
    bool set_string(const std::string& key, const std::string& value) override;

private:
    using Value = std::variant<int, float, std::string>;

    template <class T>
    T get(const std::string& key) const;

    std::unordered_map<std::string, Value> m_values;
};

}  // namespace fintide
