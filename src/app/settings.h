#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fintide {

// The game's settings: built-in defaults, overridden by settings.toml. Values are kept as
// text by their dotted key ("store.page", "window.width"); the schema fixes each key's type.
struct Settings {
    std::map<std::string, std::string> values;
    std::vector<std::string> warnings;  // unknown keys, reported but harmless

    std::string get(const std::string& key) const;
    int get_int(const std::string& key) const;
    bool get_bool(const std::string& key) const;
    float get_float(const std::string& key) const;
};

struct SettingsLoad {
    Settings settings;
    std::string error;  // one line naming file, line and key; empty on success
};

enum class SettingsFile : std::uint8_t { optional, required };

Settings default_settings();
// A missing optional file gives the defaults, a missing required one an error; so do a
// malformed file, a value of the wrong type and a number out of its key's range.
SettingsLoad load_settings(const std::filesystem::path& file,
                           SettingsFile presence = SettingsFile::optional);
// Every key with its type and default, for the README and `--help-settings`.
std::string describe_settings();

}  // namespace fintide
