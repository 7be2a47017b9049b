/*
 * Sets up spdlog as the engine's output and caps repeated lines. The first set_level() call
 * replaces spdlog's default logger, while open_file() adds its sink to whichever logger is the
 * default at that moment, so set_level() has to come first for the file to stay attached.
 */
#include "platform/core/log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

namespace fintide::log {

namespace {
spdlog::level::level_enum to_spdlog(Level level) {
    switch (level) {
        case Level::debug:
            return spdlog::level::debug;
        case Level::info:
            return spdlog::level::info;
        case Level::warn:
            return spdlog::level::warn;
        case Level::error:
            return spdlog::level::err;
        case Level::off:
            return spdlog::level::off;
    }
    return spdlog::level::info;
}

std::shared_ptr<spdlog::logger> make_default() {
    auto logger = std::make_shared<spdlog::logger>(
        "fintide", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
    logger->set_pattern("%^[%l]%$ %v");
    return logger;
}
}  // namespace

void set_level(Level level) {
    static const bool installed = [] {
        spdlog::set_default_logger(make_default());
        return true;
    }();
    (void)installed;
    spdlog::set_level(to_spdlog(level));
}

bool open_file(const std::filesystem::path& path) {
    try {
        // The true argument truncates, so a log left by an earlier run is overwritten.
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path.string(), true);
        sink->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
        spdlog::default_logger()->sinks().push_back(sink);
        return true;
    } catch (const spdlog::spdlog_ex& e) {
        spdlog::warn("cannot open log file {}: {}", path.string(), e.what());
        return false;
    }
}

bool LineLimit::allow(std::int64_t now_ms, std::uint64_t& held_back) {
    // A clock that steps backwards also opens a new window; otherwise a full window would stay
    // shut until time caught up.
    if (!m_started || now_ms - m_window_start_ms >= m_window_ms || now_ms < m_window_start_ms) {
        m_started = true;
        m_window_start_ms = now_ms;
        m_written = 0;
    }
    if (m_written >= m_lines) {
        ++m_held_back;
        return false;
    }
    ++m_written;
    // With 5 lines per 1000 ms, eight calls at 0 ms write five and hold back three. A call at 1000
    // ms clears m_written but not m_held_back, so it reports 3.
    held_back = m_held_back;
    m_held_back = 0;
    return true;
}

}  // namespace fintide::log
