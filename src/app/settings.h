#pragma once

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

Settings default_settings();
// A missing file gives the defaults; a malformed file or a value of the wrong type an error.
SettingsLoad load_settings(const std::filesystem::path& file);
// Every key with its type and default, for the README and `--help-settings`.
std::string describe_settings();

}  // namespace fintide
