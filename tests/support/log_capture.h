/*
 * Adds one more sink to spdlog's default logger for as long as an object lives, so a test can
 * search, count or print what was logged meanwhile. The sink fills a vector of messages that the
 * query methods read directly.
 */
#pragma once

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

namespace fintide::test {

// Collects what the engine logs while it lives.
class LogCapture {
public:
    LogCapture() : m_sink(std::make_shared<Sink>()) {
        spdlog::default_logger()->sinks().push_back(m_sink);
    }
    // Shared pointers compare by address, so only this capture's sink is removed and captures that
    // overlap in time keep theirs.
    ~LogCapture() { std::erase(spdlog::default_logger()->sinks(), m_sink); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool contains(const std::string& text) const {
        return std::any_of(m_sink->lines.begin(), m_sink->lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    std::size_t size() const { return m_sink->lines.size(); }
    // Counts matching lines, not matches: a line holding the text twice adds 1.
    std::size_t count(const std::string& text) const {
        return static_cast<std::size_t>(
            std::count_if(m_sink->lines.begin(), m_sink->lines.end(),
                          [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
    // Every line, each ending in a newline, for readable failures.
    std::string str() const {
        std::string out;
        for (const auto& l : m_sink->lines) {
            out += l + "\n";
        }
        return out;
    }

private:
    struct Sink : spdlog::sinks::base_sink<std::mutex> {
        std::vector<std::string> lines;
        void sink_it_(const spdlog::details::log_msg& msg) override {
            // The payload is a view without a terminating null, so its length is passed and the
            // text copied.
            lines.emplace_back(msg.payload.data(), msg.payload.size());
        }
        void flush_() override {}
    };
    std::shared_ptr<Sink> m_sink;
};

}  // namespace fintide::test
