#pragma once

#include <filesystem>

#include <spdlog/spdlog.h>

namespace fintide::log {

// The engine log: stderr, and a file in the data folder once open_file() is called.
// Game code writes through these; the level is set once at start-up.
template <class... Args>
void debug(spdlog::format_string_t<Args...> fmt, Args&&... args) {
    spdlog::debug(fmt, std::forward<Args>(args)...);
}
template <class... Args>
void info(spdlog::format_string_t<Args...> fmt, Args&&... args) {
    spdlog::info(fmt, std::forward<Args>(args)...);
}
template <class... Args>
void warn(spdlog::format_string_t<Args...> fmt, Args&&... args) {
    spdlog::warn(fmt, std::forward<Args>(args)...);
}
template <class... Args>
void error(spdlog::format_string_t<Args...> fmt, Args&&... args) {
    spdlog::error(fmt, std::forward<Args>(args)...);
}

enum class Level : std::uint8_t { debug, info, warn, error, off };

void set_level(Level level);
// Adds a log file beside stderr; returns false (and keeps logging to stderr) if it cannot open.
bool open_file(const std::filesystem::path& path);

}  // namespace fintide::log
