#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fintide {

// What a player or tester observes, as JSON lines: {"t":..,"frame":..,"event":kind,...}.
// Sinks are cheap to skip: emit() does nothing when no sink listens.
class Trace {
public:
    using Sink = std::function<void(const nlohmann::json&)>;

    void add_sink(Sink sink) { m_sinks.push_back(std::move(sink)); }
    // Writes each event as one line to `out`, which must outlive the trace.
    void add_stream(std::ostream& out);
    bool enabled() const { return !m_sinks.empty(); }

    void set_clock(double time, unsigned long long frame) {
        m_time = time;
        m_frame = frame;
    }
    void emit(const std::string& event, nlohmann::json fields = nlohmann::json::object());

private:
    std::vector<Sink> m_sinks;
    double m_time = 0.0;
    unsigned long long m_frame = 0;
};

}  // namespace fintide
