/*
 * Stamps an event with the time and frame last set, then hands the finished JSON object to the
 * sinks in the order they were added.
 */
#include "platform/core/trace.h"

#include <cmath>

namespace fintide {

void Trace::add_stream(std::ostream& out) {
    add_sink([&out](const nlohmann::json& line) { out << line.dump() << '\n'; });
}

void Trace::emit(const std::string& event, nlohmann::json fields) {
    if (m_sinks.empty()) {
        return;
    }
    nlohmann::json line = nlohmann::json::object();
    // Millisecond resolution keeps lines short and stable across platforms.
    line["t"] = std::round(m_time * 1000.0) / 1000.0;
    line["frame"] = m_frame;
    line["event"] = event;
    // Merged last, so a field named "t" replaces the stamp.
    for (auto& [k, v] : fields.items()) {
        line[k] = std::move(v);
    }
    for (auto& sink : m_sinks) {
        sink(line);
    }
}

}  // namespace fintide
