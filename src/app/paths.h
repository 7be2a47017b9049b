#pragma once

#include <filesystem>

namespace fintide {

// $XDG_DATA_HOME/fintide, else ~/.local/share/fintide (else ./fintide-data).
std::filesystem::path default_data_dir();
// $XDG_CONFIG_HOME/fintide/settings.toml, else ~/.config/fintide/settings.toml.
std::filesystem::path default_settings_file();

// Creates the folder if needed and checks that a file can be written there. Returns an
// empty string on success, else a one-line reason.
std::string prepare_writable_dir(const std::filesystem::path& dir);

}  // namespace fintide
