#pragma once

#include <cstdint>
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

// Caps a kind of line that other players can cause at will (a hostile player's bad remote
// calls would write one per call): at most `lines` per `window_ms`. The first line written
// after some were held back learns how many. Time is handed in, in ms.
class LineLimit {
public:
    explicit LineLimit(std::uint32_t lines = 5, std::int64_t window_ms = 1000)
        : m_lines(lines), m_window_ms(window_ms) {}
    // True: write this line; `held_back` is set to the lines suppressed since the last one.
    bool allow(std::int64_t now_ms, std::uint64_t& held_back);

private:
    std::uint32_t m_lines;
    std::int64_t m_window_ms;
    std::int64_t m_window_start_ms = 0;
    std::uint32_t m_written = 0;  // in this window
    std::uint64_t m_held_back = 0;
    bool m_started = false;
};

}  // namespace fintide::log
